// World: the scenes, their objects, time, randomness, the log and the runtime
// systems (physics, interface events, audio) of one running game.
//
// One game frame (World::frame), in this order:
//   0. Pause: while a system covers the whole screen (a full-screen ad; see
//      WorldSystem::pausesGame), the call is a paused frame instead and the
//      game stands still: no game time passes, frameCount stays, and only
//      the frame start hook, stage 1 (the cover's controls are on top, so
//      they take the taps) and the cover's pausedFrame run. Nothing else of
//      stages 2 to 5 runs; what a paused frame destroys goes at the end of
//      the next game frame.
//   1. Input: the main loop has filled input(); systems process it
//      (the interface's event system selects and clicks controls).
//   2. Physics: scaled frame time is accumulated; while a fixed step fits (at
//      most Time::kMaxStepsPerFrame): routines waiting for a physics step
//      resume, then every system's fixedStep runs (Bullet steps once and
//      contact events are dispatched).
//   3. start() of every behaviour that has not started, then update() of every
//      enabled behaviour on an active object, in creation order. Behaviours
//      created during this stage start next frame.
//   4. Due DelayedCalls (game time), then due StepRoutines.
//   5. End of frame: delayed destructions that are due are queued, requested
//      destructions take effect (onDisable / onDestroy first for the whole
//      batch, then the memory is freed, children with their parents), a scene
//      load that is ready is activated, then systems' endOfFrame runs.
//   6. Commit: the frame's persistent writes (setFrameCommit), last of all, so
//      whatever the frame's destructions and a new scene's creation wrote is
//      in it. Windowed, headless and replayed runs all go through here.
// Rendering is the main loop's business, after the frame.
//
// Creation: awake (then onEnable if active and enabled) runs when an object is
// instantiated or its scene is built, after the whole template or scene has
// been put together, so fields set by the builder are in place; objects created
// inactive awake when first activated.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "runtime/scene/Behaviour.h"
#include "runtime/scene/Input.h"
#include "runtime/scene/Log.h"
#include "runtime/scene/Random.h"
#include "runtime/scene/SceneObject.h"
#include "runtime/scene/StepRoutine.h"
#include "runtime/scene/Time.h"

namespace rt {

class World;

// A runtime subsystem plugged into the frame. Made on demand by World::system<T>()
// from a constructor taking World&; systems live as long as the World.
class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  virtual void processInput() {}           // stage 1
  virtual void fixedStep(float dt) {}      // stage 2, once per physics step
  virtual void afterUpdate() {}            // after stage 4, before destruction
  virtual void endOfFrame() {}             // stage 5, after destruction and activation
  virtual void sceneUnloaded(int sceneId) {}
  // True while this system covers the whole screen and the game must stand
  // still, as a phone game does while an ad takes the screen over: every
  // World::frame is then a paused frame (stage 0). Asked at the start of
  // every frame; it must turn false by itself (the cover is closed in its
  // own frames), or the game never runs again.
  virtual bool pausesGame() const { return false; }
  // The cover's own step in a paused frame, after stage 1: `seconds` of its
  // own clock pass (the game's time stands still).
  virtual void pausedFrame(float seconds) {}
};

using SceneBuilder = std::function<void(World&)>;
using TemplateBuilder = std::function<void(World&, SceneObject& root)>;

// A scene load started by World::loadSceneAsync. While activation is held back
// the progress stands at exactly 0.9 once everything is loaded: at the end of
// the frame, after the scene's prepare step, or at once for a scene without
// one (its objects are made at activation; nothing is left to load).
class AsyncSceneLoad {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  bool allowSceneActivation = true;

 private:
  friend class World;
  int buildIndex_ = -1;
  float progress_ = 0;
  bool prepared_ = false;
  bool done_ = false;
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Bumped whenever an object moves to another parent: code that keeps
  // objects by their places in the hierarchy checks it before trusting them.
  uint64_t hierarchyVersion() const { return hierarchyVersion_; }

  // ---- time, randomness, log, input ----
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Random& random() { return random_; }
  Log& log() { return log_; }
  Input& input() { return input_; }
  Screen& screen() { return screen_; }

  // ---- the frame ----
  // Runs one game frame, or a paused frame while a system pauses the game
  // (stage 0). The main loop always passes the fixed 60 Hz frame; tests may
  // pass a longer one.
  void frame(float unscaledSeconds = Time::kFrameSeconds);
  // A system pauses the game now: the next frame() is a paused frame (and
  // during a paused frame, the frame start hook sees this true).
  bool gamePaused() const { return pausingSystem() != nullptr; }
  // Paused frames run so far, and the seconds they gave their cover's clock.
  int64_t pausedFrameCount() const { return pausedFrames_; }
  double pausedSeconds() const { return pausedSeconds_; }
  // Sets the time scale (clamped at 0) for the following frames.
  void setTimeScale(float scale);
  void setFixedDeltaTime(float seconds);
  // Application focus lost (true) or regained (false): onApplicationPause.
  void setApplicationPaused(bool paused);
  // Runs at the start of every frame, after the main loop has filled input()
  // and before anything reads it: recording and replaying input hook here.
  void setFrameStartHook(std::function<void(World&)> hook) { frameStartHook_ = std::move(hook); }
  // Runs as the last stage of every frame: the application commits the
  // preference store's writes of the frame here.
  void setFrameCommit(std::function<void()> commit) { frameCommit_ = std::move(commit); }
  void quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  // True while frame() runs (a game frame or a paused frame), hooks included.
  bool inFrame() const { return inFrame_; }
  // A call that would break a running frame (loadSceneNow, unloadAll, a frame
  // inside a frame) is a programming error: its message, which names the
  // safe call, goes to the log as an error, and then the process stops
  // (debug builds, and tests that show the check) or the call is refused as
  // its message says and the game goes on (release builds: a player keeps
  // playing).
  void setStopOnMisuse(bool stop) { stopOnMisuse_ = stop; }

  // ---- objects ----
  // A new empty object in the current scene, under `parent` when given.
  SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
  // A copy of the template registered under `path` (its name is the last path
  // part plus the 7-character suffix "(Clone)"), or nullptr with an error in
  // the log when no such template exists.
  SceneObject* instantiate(std::string_view path, SceneObject* parent = nullptr);
  SceneObject* instantiate(std::string_view path, Vec3 position, Quat rotation = {});
  // Destroys at the end of this frame, or after `delay` game seconds.
  void destroy(SceneObject& object, float delay = 0);
  void destroy(Component& component, float delay = 0);
  // Keeps a root object (and its children) across scene loads.
  void dontDestroyOnLoad(SceneObject& object);

  // The first active object with this name, searched in creation order of the
  // roots, depth first. A "a/b" path walks children by name.
  SceneObject* find(std::string_view name) const;
  // The first component of exactly type T on an active object, in creation order.
  template <class T>
  T* findObjectOfType() const {
    auto it = byType_.find(typeid(T));
    if (it == byType_.end()) return nullptr;
    for (Component* c : it->second)
      if (c && !c->isBeingDestroyed() && c->object().activeInHierarchy()) return static_cast<T*>(c);
    return nullptr;
  }
  template <class T>
  std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    auto it = byType_.find(typeid(T));
    if (it == byType_.end()) return out;
    for (Component* c : it->second)
      if (c && !c->isBeingDestroyed() && (includeInactive || c->object().activeInHierarchy()))
        out.push_back(static_cast<T*>(c));
    return out;
  }
  // Every root object of the loaded scenes (survivors first).
  std::vector<SceneObject*> roots() const;
  size_t objectCount() const { return objectCount_; }

  // ---- templates ----
  void registerTemplate(std::string path, TemplateBuilder builder);
  bool hasTemplate(std::string_view path) const;

  // ---- scenes ----
  // `prepare` (optional) runs while an asynchronous load is loading; `build`
  // creates the scene's objects when it is activated.
  void registerScene(int buildIndex, std::string name, SceneBuilder build,
                     SceneBuilder prepare = {});
  // Replaces the current scene at the end of this frame.
  void loadScene(int buildIndex);
  void reloadActiveScene() { loadScene(activeBuildIndex_); }
  // Starts loading in the background; activation replaces the current scene at
  // the end of the first frame in which the load is ready and allowed.
  std::shared_ptr<AsyncSceneLoad> loadSceneAsync(int buildIndex);
  // Builds and activates a scene at once (for start-up and tests), between
  // frames only: during a frame it is a misuse (see setStopOnMisuse), and
  // when the process goes on the load waits for the end of the frame, as
  // loadScene's does.
  void loadSceneNow(int buildIndex);
  // Unloads every scene, survivors included, running their onDestroy hooks
  // (shutdown: call it while the services the behaviours use still exist),
  // between frames only: during a frame it is a misuse, refused.
  void unloadAll();
  int activeBuildIndex() const { return activeBuildIndex_; }
  int activeSceneId() const { return currentSceneId_; }
  // Number of scene activations so far.
  int sceneLoadCount() const { return sceneLoadCount_; }

  // ---- systems and services ----
  template <class T>
  T& system() {
    auto it = systemIndex_.find(typeid(T));
    if (it != systemIndex_.end()) return static_cast<T&>(*systems_[it->second]);
    systems_.push_back(std::make_unique<T>(*this));
    systemIndex_[typeid(T)] = systems_.size() - 1;
    return static_cast<T&>(*systems_.back());
  }
  template <class T>
  T* findSystem() const {
    auto it = systemIndex_.find(typeid(T));
    return it == systemIndex_.end() ? nullptr : static_cast<T*>(systems_[it->second].get());
  }
  // Services are owned elsewhere (the app, a test) and must outlive the World's use.
  template <class T>
  void provide(T* service) {
    services_[typeid(T)] = service;
  }
  template <class T>
  T* service() const {
    auto it = services_.find(typeid(T));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second);
  }

  // ---- scheduling (used by Behaviour) ----
  void scheduleCall(Behaviour& owner, OperationKey key, std::function<void()> fn, float delay,
                    float period);
  void cancelCalls(const Behaviour& owner, const OperationKey* key);
  bool hasCall(const Behaviour& owner, const OperationKey& key) const;
  void startRoutine(Behaviour& owner, StepRoutine routine);
  void stopRoutines(const Behaviour& owner);
  size_t pendingCallCount() const;
  size_t runningRoutineCount() const;

 private:
  friend class SceneObject;
  friend class Behaviour;
  friend class Component;
  struct Scene {
    int id;
    int buildIndex;
    std::vector<std::unique_ptr<SceneObject>> roots;
  };
  struct PendingCall;
  struct Routine;
  struct DelayedDestroy {
    Ref<Tracked> target;
    bool isObject;
    double due;
  };

  // Logs a misuse, and stops the process when stopOnMisuse_ is on.
  void misuse(std::string_view message);
  struct Placement {
    Vec3 position;
    Quat rotation;
  };
  // Both instantiate calls: a copy of the template under `parent`, placed at
  // `at` (world space) when given.
  SceneObject* instantiateTemplate(std::string_view path, SceneObject* parent,
                                   const Placement* at);
  WorldSystem* pausingSystem() const;
  void runPausedFrame(WorldSystem& cover, float seconds);
  Scene& sceneOf(const SceneObject& o) { return o.sceneId_ == 0 ? survivors_ : current_; }
  std::vector<std::unique_ptr<SceneObject>>& siblingsOf(SceneObject& o);
  void unregisterComponent(Component& c);
  void behaviourEnabledChanged(Behaviour& b);
  void compactRegistries();
  void componentAttached(Component& c);
  void objectActivated(SceneObject& o);
  void objectDeactivated(SceneObject& o);
  void runAwake(Behaviour& b);
  void runStarts();
  void runUpdates();
  void runDueCalls();
  void resumeRoutines(WaitKind kind);
  bool resumeOne(Routine& r);
  void stopRoutinesOf(SceneObject& o);
  void queueDestroy(SceneObject& o);
  void flushDestroys();
  void destroyTree(std::unique_ptr<SceneObject> o);
  void notifyDestroying(SceneObject& o);
  void unloadScene(int sceneId);
  void activateScene(int buildIndex);
  void advanceAsyncLoads();
  SceneObject* findIn(const std::vector<std::unique_ptr<SceneObject>>& list,
                      std::string_view name) const;

  Time time_;
  Random random_;
  Log log_;
  Input input_;
  Screen screen_;
  bool quitRequested_ = false;
  bool inFrame_ = false;
#ifdef NDEBUG
  bool stopOnMisuse_ = false;
#else
  bool stopOnMisuse_ = true;
#endif
  std::function<void(World&)> frameStartHook_;
  std::function<void()> frameCommit_;
  uint64_t hierarchyVersion_ = 0;
  int64_t pausedFrames_ = 0;
  double pausedSeconds_ = 0;

  Scene survivors_{0, -1, {}};  // objects kept across scene loads
  Scene current_{1, -1, {}};    // objects made before any scene load belong to it
  int currentSceneId_ = 1;
  int nextSceneId_ = 2;
  int activeBuildIndex_ = -1;
  int sceneLoadCount_ = 0;
  size_t objectCount_ = 0;

  struct SceneDef {
    std::string name;
    SceneBuilder build;
    SceneBuilder prepare;
  };
  std::unordered_map<int, SceneDef> sceneDefs_;
  int requestedLoad_ = -1;
  std::vector<std::shared_ptr<AsyncSceneLoad>> asyncLoads_;

  std::unordered_map<std::string, TemplateBuilder> templates_;

  // Creation depth: while > 0, awake is deferred to the end of the outermost
  // build so that builders can set fields first.
  // One batch per template or scene being built (nested builds nest batches).
  std::vector<std::vector<Ref<Behaviour>>> awakeBatches_;
  void beginBuild() { awakeBatches_.emplace_back(); }
  void endBuild();

  uint64_t nextCreationIndex_ = 1;
  std::vector<Behaviour*> behaviours_;  // creation order; nullptr once gone
  size_t deadBehaviours_ = 0;
  std::unordered_map<std::type_index, std::vector<Component*>> byType_;
  // The same lists by the address of a type_info (one type may have more
  // than one; each finds the same list).
  std::unordered_map<const std::type_info*, std::vector<Component*>*> typeListByInfo_;
  std::vector<Component*>& typeListOf(const std::type_info& type);

  std::vector<std::unique_ptr<PendingCall>> calls_;
  uint64_t nextCallSeq_ = 1;
  std::vector<std::unique_ptr<Routine>> routines_;
  Routine* runningRoutine_ = nullptr;

  std::vector<Ref<SceneObject>> destroyQueue_;
  std::vector<Ref<Component>> componentDestroyQueue_;
  std::vector<DelayedDestroy> delayedDestroys_;
  // Trees of an unloaded scene whose hooks have run and whose Refs read
  // none, freed at the end of the next frame (see Component::releasesOnDestruction).
  std::vector<std::unique_ptr<SceneObject>> unloadedToFree_;
  bool sawReleasingComponent_ = false;  // set by notifyDestroying
  void releaseTree(SceneObject& o);

  std::vector<std::unique_ptr<WorldSystem>> systems_;
  std::unordered_map<std::type_index, size_t> systemIndex_;
  std::unordered_map<std::type_index, void*> services_;
};

template <class T>
bool claimInstance(Ref<T>& slot, T* self) {
  T* live = slot.get();
  if (live && live != self && !live->isBeingDestroyed()) {
    self->world().destroy(self->object());
    return false;
  }
  slot = self;
  return true;
}

}  // namespace rt
