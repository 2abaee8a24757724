/*
 * Runs the frames of a world and keeps what lives in them: object trees, behaviours, delayed
 * calls, routines and systems. frame() takes its stages in a fixed order: time, input, physics
 * steps, start and update, delayed calls and routines, then the end of the frame, where queued
 * destructions and scene loads are carried out. A hook can therefore ask for destroy() or
 * loadScene() while its own object is in use. Since hooks can also create or switch off things
 * while a list is being walked, the loops rely on Refs, counts taken beforehand and slots that are
 * nulled instead of erased.
 */
#include "runtime/scene/World.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace rt {

namespace {
// Lets a sum of frame times that ends a rounding error short of its target count as having reached
// it.
constexpr double kTimeEpsilon = 1e-9;
constexpr const char* kCloneSuffix = "(Clone)";
}  // namespace

// `owner` tells whether the behaviour still exists; `ownerRaw` is only compared by address and
// never followed. Entries with equal `due` run in order of `seq`.
struct World::PendingCall {
  Ref<Behaviour> owner;
  const Behaviour* ownerRaw;
  OperationKey key;
  std::function<void()> fn;
  double due;
  float period;  // < 0: once
  uint64_t seq;
  bool cancelled = false;
};

struct World::Routine {
  Ref<Behaviour> owner;
  const Behaviour* ownerRaw;
  StepRoutine::Handle handle;
  int64_t waitStep = 0;  // physics step count when it began waiting for a step
  RoutineState state = RoutineState::Waiting;

  // Ends the routine now: only while it is not running.
  void finish() {
    if (handle) handle.destroy();
    handle = {};
    state = RoutineState::Finished;
  }
};

World::World() = default;

World::~World() {
  // Objects go first (their onDestroy may still use systems and services),
  // then the systems.
  unloadAll();
  // A coroutine handle does not own its frame, so a frame still left here has to be destroyed by
  // hand. Finished routines have an empty handle and are passed over.
  for (auto& r : routines_)
    if (r->handle) r->handle.destroy();
  routines_.clear();
  calls_.clear();
  systems_.clear();
}

// ---------------------------------------------------------------- the frame

WorldSystem* World::pausingSystem() const {
  // With several pausing systems, the first in the list takes the frame.
  for (const auto& s : systems_)
    if (s->pausesGame()) return s.get();
  return nullptr;
}

// Returns to the caller unless stopOnMisuse_ is set, so a caller must itself leave or fall back
// after this call.
void World::misuse(std::string_view message) {
  log_.error(message);
  if (!stopOnMisuse_) return;
  std::fprintf(stderr, "%.*s\n", int(message.size()), message.data());
  std::abort();
}

// Neither time_ nor the later stages are touched here, so delayed calls, routines, queued
// destructions and scene loads all wait for the first frame that is not paused.
void World::runPausedFrame(WorldSystem& cover, float seconds) {
  ++pausedFrames_;
  // A NaN, infinite or negative duration would spoil the running total for good, so it is left
  // out.
  if (std::isfinite(seconds) && seconds > 0) pausedSeconds_ += seconds;
  if (frameStartHook_) frameStartHook_(*this);
  // Walked by index, so a list that grows inside a hook leaves no dangling iterator.
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->processInput();
  cover.pausedFrame(seconds);
  input_.beginFrame();
}

void World::frame(float unscaledSeconds) {
  if (inFrame_) {
    // Stage 5 would free objects whose hooks are still on the stack.
    return misuse("frame during a frame: only the main loop runs frames");
  }
  // Clears inFrame_ on every way out, including the early return of a paused frame; otherwise the
  // next frame would be refused as nested.
  struct FrameScope {
    bool& flag;
    explicit FrameScope(bool& f) : flag(f) { flag = true; }
    ~FrameScope() { flag = false; }
  } scope(inFrame_);

  // 0. A system that covers the screen takes the frame; the game stands still.
  if (WorldSystem* cover = pausingSystem()) return runPausedFrame(*cover, unscaledSeconds);

  // Per-frame time.
  time_.unscaledDeltaTime = unscaledSeconds;
  time_.deltaTime = unscaledSeconds * time_.timeScale;
  time_.unscaledTime += unscaledSeconds;
  time_.time += time_.deltaTime;
  ++time_.frameCount;
  if (frameStartHook_) frameStartHook_(*this);

  // 1. Input.
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->processInput();

  // 2. Physics steps.
  time_.fixedAccumulator += time_.deltaTime;
  // The accumulator carries the part of a step that is left over between frames. With 1/60 s
  // frames and a 0.02 s step, the first frame runs no step and the next five run one each: five
  // steps in six frames, both 0.1 s.
  int steps = 0;
  while (time_.fixedAccumulator + kTimeEpsilon >= time_.fixedDeltaTime &&
         steps < Time::kMaxStepsPerFrame) {
    time_.fixedAccumulator -= time_.fixedDeltaTime;
    // Counted before the routines resume, because they compare against it: one that began waiting
    // at count 7 is ready at 8. If it waits for a step again it records 8, and so cannot run twice
    // in one step.
    ++time_.physicsStepCount;
    ++steps;
    resumeRoutines(WaitKind::PhysicsStep);
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->fixedStep(time_.fixedDeltaTime);
  }
  // After the cap, whole steps still owed are dropped and only the fraction is kept. A frame of 1
  // s with a 0.02 s step runs 8 steps (0.16 s); the remaining 0.84 s shrinks to less than one
  // step.
  if (steps == Time::kMaxStepsPerFrame && time_.fixedAccumulator > time_.fixedDeltaTime)
    time_.fixedAccumulator = std::fmod(time_.fixedAccumulator, double(time_.fixedDeltaTime));
  // The tolerance in the loop condition can take a step slightly early and leave a tiny negative
  // rest.
  if (time_.fixedAccumulator < 0) time_.fixedAccumulator = 0;

  // 3. First frames, then per-frame steps.
  runStarts();
  runUpdates();

  // 4. Delayed calls, then routines.
  runDueCalls();
  resumeRoutines(WaitKind::Frame);
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->afterUpdate();

  // 5. End of frame.
  for (auto& d : delayedDestroys_) {
    if (d.due > time_.time + kTimeEpsilon) continue;
    if (Tracked* t = d.target.get()) {
      if (d.isObject)
        destroyQueue_.push_back(static_cast<SceneObject*>(t));
      else
        componentDestroyQueue_.push_back(static_cast<Component*>(t));
    }
    d.target.reset();
  }
  // Takes out the entries queued just now, whose target was reset, and also those whose target
  // went away before its time.
  std::erase_if(delayedDestroys_, [](const DelayedDestroy& d) { return !d.target; });
  flushDestroys();
  // Must come before the loads below, which can fill this list again; their trees then stay until
  // the next frame gets here.
  unloadedToFree_.clear();  // the scene unloaded by the frame before
  advanceAsyncLoads();
  if (requestedLoad_ >= 0) {
    // Cleared before the scene is activated, so a loadScene() called from an awake of the new
    // scene is kept for the next frame and not wiped.
    int index = std::exchange(requestedLoad_, -1);
    activateScene(index);
  }
  // Slots may move only now, when no stage is walking the registries by index.
  compactRegistries();
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->endOfFrame();
  input_.beginFrame();

  // 6. Commit.
  if (frameCommit_) frameCommit_();
}

void World::setTimeScale(float scale) { time_.timeScale = scale < 0 ? 0 : scale; }

void World::setFixedDeltaTime(float seconds) {
  // A zero or negative step would never let the accumulator drain.
  time_.fixedDeltaTime = seconds < 0.0005f ? 0.0005f : seconds;
}

void World::setApplicationPaused(bool paused) {
  // Collected as Refs first: a handler may create behaviours, which can reallocate behaviours_, or
  // bring about the end of one further down the list.
  std::vector<Ref<Behaviour>> list;
  for (Behaviour* b : behaviours_)
    if (b && b->object().activeInHierarchy()) list.emplace_back(b);
  for (auto& r : list)
    if (Behaviour* b = r.get()) b->onApplicationPause(paused);
}

// ---------------------------------------------------------------- objects

SceneObject& World::createObject(std::string name, SceneObject* parent) {
  // A child takes its parent's scene, even when that is the survivors' scene 0 and another scene
  // is current.
  int sceneId = parent ? parent->sceneId_ : currentSceneId_;
  // The constructor is private and World is a friend, so std::make_unique could not call it.
  auto obj = std::unique_ptr<SceneObject>(new SceneObject(*this, std::move(name), sceneId));
  SceneObject& ref = *obj;
  ref.parent_ = parent;
  if (parent)
    parent->children_.push_back(std::move(obj));
  else
    sceneOf(ref).roots.push_back(std::move(obj));
  ++objectCount_;
  return ref;
}

SceneObject* World::instantiate(std::string_view path, SceneObject* parent) {
  return instantiateTemplate(path, parent, nullptr);
}

SceneObject* World::instantiate(std::string_view path, Vec3 position, Quat rotation) {
  Placement at{position, rotation};
  return instantiateTemplate(path, nullptr, &at);
}

// The builder runs inside a build, so awake of the behaviours it adds waits for endBuild(), when
// the whole tree, its name and its placement are set. An unknown path is logged and gives nullptr.
SceneObject* World::instantiateTemplate(std::string_view path, SceneObject* parent,
                                        const Placement* at) {
  auto it = templates_.find(std::string(path));
  if (it == templates_.end()) {
    log_.error("no template named \"" + std::string(path) + "\"");
    return nullptr;
  }
  // The object is named after the last part of the path: "enemies/Bat" is built as "Bat" and ends
  // as "Bat(Clone)". A path without a slash is used whole.
  auto slash = path.rfind('/');
  std::string base(slash == std::string_view::npos ? path : path.substr(slash + 1));
  beginBuild();
  SceneObject& root = createObject(base, parent);
  it->second(*this, root);
  // Appended to the name as it is after the builder ran, so a builder may rename the root.
  root.setName(root.name() + kCloneSuffix);
  if (at) {
    // Placed before awake runs, as a copy made at a place would be.
    root.transform().setPosition(at->position);
    root.transform().setRotation(at->rotation);
  }
  endBuild();
  return &root;
}

// The delay counts in scaled game time. A delayed request does not set destroyRequested_, so until
// it falls due the object lives on normally and may still get its first frame. Zero or a negative
// delay means the next flush.
void World::destroy(SceneObject& object, float delay) {
  if (delay > 0)
    delayedDestroys_.push_back({Ref<Tracked>(&object), true, time_.time + delay});
  else {
    object.destroyRequested_ = true;
    destroyQueue_.emplace_back(&object);
  }
}

void World::destroy(Component& component, float delay) {
  if (delay > 0)
    delayedDestroys_.push_back({Ref<Tracked>(&component), false, time_.time + delay});
  else
    componentDestroyQueue_.emplace_back(&component);
}

// Moves the whole tree that holds the object, since a child is owned by its parent and could not
// stay behind alone. Calling it for a tree that already survives does nothing.
void World::dontDestroyOnLoad(SceneObject& object) {
  SceneObject* root = &object;
  while (root->parent_) root = root->parent_;
  if (root->sceneId_ == 0) return;
  auto& from = sceneOf(*root).roots;
  auto it = std::find_if(from.begin(), from.end(), [root](auto& p) { return p.get() == root; });
  if (it == from.end()) return;
  std::unique_ptr<SceneObject> keep = std::move(*it);
  from.erase(it);
  // The id must change on each descendant too: createObject() copies it from the parent, and
  // unloadScene() drops queued destructions by it.
  std::vector<SceneObject*> stack{root};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    o->sceneId_ = 0;
    for (auto& c : o->children_) stack.push_back(c.get());
  }
  survivors_.roots.push_back(std::move(keep));
}

// Depth first, parents before children. An object that is inactive or being destroyed hides its
// whole subtree from the search.
SceneObject* World::findIn(const std::vector<std::unique_ptr<SceneObject>>& list,
                           std::string_view name) const {
  for (auto& o : list) {
    if (!o->activeSelf_ || o->destroying_) continue;
    if (o->name_ == name) return o.get();
    if (SceneObject* hit = findIn(o->children_, name)) return hit;
  }
  return nullptr;
}

// The first part of the path is searched at any depth, survivors before the current scene; each
// later part must be a direct child of the hit before it. For "Hud/Bar", only the first "Hud"
// found is followed: if it has no active child "Bar", the result is nullptr even when another
// "Hud" has one.
SceneObject* World::find(std::string_view name) const {
  std::string_view first = name;
  std::string_view rest;
  if (auto slash = name.find('/'); slash != std::string_view::npos) {
    first = name.substr(0, slash);
    rest = name.substr(slash + 1);
  }
  SceneObject* hit = findIn(survivors_.roots, first);
  if (!hit) hit = findIn(current_.roots, first);
  while (hit && !rest.empty()) {
    auto slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    SceneObject* next = nullptr;
    for (auto& c : hit->children_)
      if (c->activeSelf_ && c->name_ == part) {
        next = c.get();
        break;
      }
    hit = next;
  }
  return hit;
}

std::vector<SceneObject*> World::roots() const {
  std::vector<SceneObject*> out;
  for (auto& o : survivors_.roots) out.push_back(o.get());
  for (auto& o : current_.roots) out.push_back(o.get());
  return out;
}

std::vector<std::unique_ptr<SceneObject>>& World::siblingsOf(SceneObject& o) {
  return o.parent_ ? o.parent_->children_ : sceneOf(o).roots;
}

// ---------------------------------------------------------------- lifecycle

std::vector<Component*>& World::typeListOf(const std::type_info& type) {
  // Building a scene attaches the same few types over and over: their lists
  // are found by the address of their type_info, without hashing a name.
  auto known = typeListByInfo_.find(&type);
  if (known != typeListByInfo_.end()) return *known->second;
  // C++ does not promise a single type_info object per type. A second address for a known type
  // must end at the same list, which type_index ensures because it compares the types themselves.
  std::vector<Component*>& list = byType_[std::type_index(type)];
  typeListByInfo_.emplace(&type, &list);  // a map's elements stay where they are
  return list;
}

// Registers a component under its dynamic type and remembers its slot in each list, so that it can
// be unregistered later without a search. The Behaviour cast is done once here and kept in
// behaviour_.
void World::componentAttached(Component& c) {
  c.creationIndex_ = nextCreationIndex_++;
  auto& slots = typeListOf(typeid(c));
  c.typeList_ = &slots;
  c.typeSlot_ = slots.size();
  slots.push_back(&c);
  c.behaviour_ = dynamic_cast<Behaviour*>(&c);
  c.onAttached();
  Behaviour* b = c.behaviour_;
  if (!b) return;
  b->behaviourSlot_ = behaviours_.size();
  behaviours_.push_back(b);
  // During a build, awake is put off to the end of the innermost batch. Outside one it runs at
  // once, or, on an inactive object, waits until objectActivated().
  if (!awakeBatches_.empty())
    awakeBatches_.back().emplace_back(b);
  else if (c.object().activeInHierarchy())
    runAwake(*b);
}

void World::endBuild() {
  // The batch is taken off the stack before any awake runs, so what those hooks add is not
  // appended to the list being walked: it joins an enclosing build or awakes directly. Behaviours
  // on inactive objects are passed over and awake when activated.
  std::vector<Ref<Behaviour>> batch = std::move(awakeBatches_.back());
  awakeBatches_.pop_back();
  for (auto& r : batch)
    if (Behaviour* b = r.get())
      if (b->object().activeInHierarchy()) runAwake(*b);
}

void World::runAwake(Behaviour& b) {
  if (b.awoken_) return;
  // Set before the hook, so an awake that switches its own object off and on cannot be entered a
  // second time.
  b.awoken_ = true;
  Ref<Behaviour> keep(&b);
  b.awake();
  if (!keep || b.isBeingDestroyed()) return;
  // awake() may itself have toggled the behaviour and already caused onEnable; enabledNotified_
  // keeps it from being sent twice.
  if (b.enabled() && b.object().activeInHierarchy() && !b.enabledNotified_) {
    b.enabledNotified_ = true;
    b.onEnable();
  }
}

// enabledNotified_ records which hook was sent last, so onEnable and onDisable strictly alternate.
// Changes made before awake send nothing, as runAwake() looks at the flag afterwards.
void World::behaviourEnabledChanged(Behaviour& b) {
  if (!b.awoken_ || !b.object().activeInHierarchy()) return;
  if (b.enabled() && !b.enabledNotified_) {
    b.enabledNotified_ = true;
    b.onEnable();
  } else if (!b.enabled() && b.enabledNotified_) {
    b.enabledNotified_ = false;
    b.onDisable();
  }
}

namespace {
// The objects of a subtree that are active in the hierarchy, parents first.
void collectActive(SceneObject& o, std::vector<Ref<SceneObject>>& out) {
  // Tests only the object's own flag. That lets objectDeactivated() use it below an object that is
  // already off, where activeInHierarchy() would be false for all of them.
  if (!o.activeSelf()) return;
  out.emplace_back(&o);
  for (size_t i = 0; i < o.childCount(); ++i) collectActive(*o.child(i), out);
}
}  // namespace

// Both lists are copied as Refs before any hook runs, because a hook may add components, switch
// objects off or remove them. Each entry is therefore checked again when its turn comes.
void World::objectActivated(SceneObject& o) {
  std::vector<Ref<SceneObject>> objs;
  collectActive(o, objs);
  for (auto& ro : objs) {
    SceneObject* obj = ro.get();
    if (!obj || !obj->activeInHierarchy()) continue;
    std::vector<Ref<Component>> comps;
    for (auto& c : obj->components_) comps.emplace_back(c.get());
    for (auto& rc : comps) {
      Component* c = rc.get();
      if (!c || c->destroying_) continue;
      if (Behaviour* b = c->behaviour_) {
        if (!b->awoken_) {
          // Inside a build the batch's end runs awake in creation order.
          if (awakeBatches_.empty()) runAwake(*b);
        } else if (b->enabled() && !b->enabledNotified_) {
          b->enabledNotified_ = true;
          b->onEnable();
        }
      } else {
        c->onActiveChanged(true);
      }
    }
  }
}

void World::objectDeactivated(SceneObject& o) {
  // Everything below `o` that was active until now; `o` itself is already off.
  std::vector<Ref<SceneObject>> objs;
  objs.emplace_back(&o);
  for (size_t i = 0; i < o.childCount(); ++i) collectActive(*o.child(i), objs);
  for (auto& ro : objs) {
    SceneObject* obj = ro.get();
    if (!obj) continue;
    std::vector<Ref<Component>> comps;
    for (auto& c : obj->components_) comps.emplace_back(c.get());
    for (auto& rc : comps) {
      Component* c = rc.get();
      if (!c) continue;
      if (Behaviour* b = c->behaviour_) {
        if (b->enabledNotified_) {
          b->enabledNotified_ = false;
          b->onDisable();
        }
        // Routines end for good here, while delayed calls stay pending: runDueCalls() does not
        // look at the active flag.
        stopRoutines(*b);
      } else {
        c->onActiveChanged(false);
      }
    }
  }
}

// The count is taken first, so behaviours added by a start() wait for the next frame. A behaviour
// that is disabled or inactive is not marked as started and is tried again each frame.
void World::runStarts() {
  size_t n = behaviours_.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = behaviours_[i];
    if (!b || b->started_ || !b->awoken_ || b->destroying_ || !b->enabled()) continue;
    if (!b->object().activeInHierarchy() || b->object().destroyRequested_) continue;
    b->started_ = true;
    b->start();
  }
}

// Runs after runStarts(), so a behaviour gets its first update in the same frame as its start. One
// added during that stage is not started yet and is passed over.
void World::runUpdates() {
  size_t n = behaviours_.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = behaviours_[i];
    if (!b || !b->started_ || b->destroying_ || !b->enabled()) continue;
    if (!b->object().activeInHierarchy()) continue;
    b->update();
  }
}

// ---------------------------------------------------------------- delayed calls

void World::scheduleCall(Behaviour& owner, OperationKey key, std::function<void()> fn,
                         float delay, float period) {
  auto call = std::make_unique<PendingCall>();
  call->owner = &owner;
  call->ownerRaw = &owner;
  call->key = key;
  call->fn = std::move(fn);
  // A negative delay counts as none.
  call->due = time_.time + std::max(0.0f, delay);
  call->period = period < 0 ? -1.0f : period;
  call->seq = nextCallSeq_++;
  // Lets cancelCalls() and hasCall() return at once for behaviours that never scheduled anything.
  owner.scheduledCalls_ = true;
  calls_.push_back(std::move(call));
}

// Cancels the calls with the given key, or all of the owner's when key is null. Entries are only
// marked, not erased, because runDueCalls() may be holding pointers to them; it removes them when
// it is done.
void World::cancelCalls(const Behaviour& owner, const OperationKey* key) {
  if (!owner.scheduledCalls_) return;
  for (auto& c : calls_)
    if (c->ownerRaw == &owner && (!key || c->key == *key)) c->cancelled = true;
}

bool World::hasCall(const Behaviour& owner, const OperationKey& key) const {
  if (!owner.scheduledCalls_) return false;
  for (auto& c : calls_)
    if (!c->cancelled && c->ownerRaw == &owner && c->key == key && c->owner) return true;
  return false;
}

size_t World::pendingCallCount() const {
  return size_t(std::count_if(calls_.begin(), calls_.end(),
                              [](auto& c) { return !c->cancelled && c->owner; }));
}

void World::runDueCalls() {
  // Calls scheduled while this stage runs wait for the next frame.
  uint64_t seqLimit = nextCallSeq_;
  std::vector<PendingCall*> due;
  for (auto& c : calls_)
    if (!c->cancelled && c->seq < seqLimit && c->due <= time_.time + kTimeEpsilon)
      due.push_back(c.get());
  std::stable_sort(due.begin(), due.end(), [](const PendingCall* a, const PendingCall* b) {
    return a->due != b->due ? a->due < b->due : a->seq < b->seq;
  });
  // Entries are stable while we run: new calls are appended as new objects.
  for (PendingCall* c : due) {
    // Checked again here, since a call that ran earlier in this loop may have cancelled this one.
    if (c->cancelled || !c->owner) continue;
    // A single call counts as gone before it runs, so inside it hasCall() no longer reports it,
    // and scheduling the same key again makes a new entry.
    if (c->period < 0) c->cancelled = true;
    std::function<void()> fn = c->fn;
    fn();
    // A repeating call fires at most once per frame, however short its period.
    if (c->period >= 0 && !c->cancelled) c->due += std::max(double(c->period), 1e-6);
  }
  std::erase_if(calls_, [](auto& c) { return c->cancelled || !c->owner; });
}

// ---------------------------------------------------------------- routines

void World::startRoutine(Behaviour& owner, StepRoutine routine) {
  // A refused routine has not executed anything: a StepRoutine is suspended from its creation, and
  // its frame goes with the parameter.
  if (!owner.object().activeInHierarchy()) {
    log_.warning("a routine cannot start on the inactive object \"" + owner.name() + "\"");
    return;
  }
  auto r = std::make_unique<Routine>();
  r->owner = &owner;
  r->ownerRaw = &owner;
  r->handle = routine.release();
  if (!r->handle) return;
  Routine& ref = *r;
  owner.startedRoutines_ = true;
  // Listed before its first step, so stopRoutines() finds it if that step switches its own object
  // off. The reference stays valid when the list grows, as the list holds pointers.
  routines_.push_back(std::move(r));
  resumeOne(ref);
}

// Runs one step, up to the next co_await or the end, and turns the wait it asked for into concrete
// limits. Returns false once the routine is over. A stop requested during the step only sets
// Stopping, and the frame is destroyed here after resume() has returned.
bool World::resumeOne(Routine& r) {
  r.state = RoutineState::Running;
  r.handle.resume();
  if (r.handle.done() || r.state == RoutineState::Stopping) {
    r.finish();
    return false;
  }
  r.state = RoutineState::Waiting;
  auto& p = r.handle.promise();
  // In frame 10 at time 2.0, WaitSeconds(1.5f) gives until = 3.5 and notBeforeFrame = 11.
  // WaitSeconds(0) therefore still waits for frame 11.
  p.notBeforeFrame = time_.frameCount + 1;
  if (p.wait == WaitKind::Seconds) p.until = time_.time + p.seconds;
  if (p.wait == WaitKind::PhysicsStep) r.waitStep = time_.physicsStepCount;
  return true;
}

// A PhysicsStep pass resumes only routines waiting for a step; a Frame pass serves both frame and
// seconds waits. Routines started during the pass lie beyond the count taken here and have already
// run their first step.
void World::resumeRoutines(WaitKind kind) {
  size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    Routine& r = *routines_[i];
    if (r.state != RoutineState::Waiting) continue;
    Behaviour* b = r.owner.get();
    if (!b || !b->object().activeInHierarchy()) continue;
    auto& p = r.handle.promise();
    bool ready = false;
    if (kind == WaitKind::PhysicsStep) {
      ready = p.wait == WaitKind::PhysicsStep && r.waitStep < time_.physicsStepCount;
    } else if (p.wait == WaitKind::Frame) {
      ready = time_.frameCount >= p.notBeforeFrame;
    } else if (p.wait == WaitKind::Seconds) {
      ready = time_.frameCount >= p.notBeforeFrame && time_.time + kTimeEpsilon >= p.until;
    }
    if (ready) resumeOne(*routines_[i]);
  }
  if (kind == WaitKind::Frame) {
    // Finished entries are removed only after the loop, as erasing inside it would shift the
    // indices. A waiting routine whose owner is gone is ended here too.
    std::erase_if(routines_, [](auto& r) {
      if (r->state == RoutineState::Finished) return true;
      if (!r->owner && r->state == RoutineState::Waiting) {
        r->finish();
        return true;
      }
      return false;
    });
  }
}

// Changes states but never erases, because it can be called from a step while resumeRoutines() is
// walking the list.
void World::stopRoutines(const Behaviour& owner) {
  if (!owner.startedRoutines_) return;
  for (auto& r : routines_) {
    if (r->ownerRaw != &owner) continue;
    if (r->state == RoutineState::Waiting)
      r->finish();
    else if (r->state == RoutineState::Running)
      r->state = RoutineState::Stopping;  // destroyed once its current step returns
  }
}

size_t World::runningRoutineCount() const {
  return size_t(std::count_if(routines_.begin(), routines_.end(),
                              [](auto& r) {
                                return r->state == RoutineState::Waiting ||
                                       r->state == RoutineState::Running;
                              }));
}

// ---------------------------------------------------------------- destruction

void World::notifyDestroying(SceneObject& o) {
  // An object queued twice, or queued together with its ancestor, gets its hooks and is counted
  // off only once.
  if (o.destroying_) return;
  // Children first, so a parent's onDestroy still finds them marked.
  for (size_t i = 0; i < o.children_.size(); ++i) notifyDestroying(*o.children_[i]);
  o.destroying_ = true;
  --objectCount_;
  for (size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    if (c.destroying_) continue;
    // The mark comes before the hooks, so getComponent() no longer returns this component while
    // they run. onDisable is sent only if onEnable was, and onDestroy only if awake ran.
    c.destroying_ = true;
    // Read by unloadScene() to decide whether this tree may be freed a frame later.
    if (c.releasesOnDestruction()) sawReleasingComponent_ = true;
    if (Behaviour* b = c.behaviour_) {
      if (b->enabledNotified_) {
        b->enabledNotified_ = false;
        b->onDisable();
      }
      stopRoutines(*b);
      cancelCalls(*b, nullptr);
      if (b->awoken_) b->onDestroy();
    }
    unregisterComponent(c);
  }
}

// Slots are nulled and not erased, so the slot numbers held by other components and the loops
// running by index stay valid. Each slot is first checked to hold this component, which makes a
// second call harmless.
void World::unregisterComponent(Component& c) {
  if (std::vector<Component*>* list = c.typeList_;
      list && c.typeSlot_ < list->size() && (*list)[c.typeSlot_] == &c)
    (*list)[c.typeSlot_] = nullptr;
  if (Behaviour* b = c.behaviour_) {
    if (b->behaviourSlot_ < behaviours_.size() && behaviours_[b->behaviourSlot_] == b) {
      behaviours_[b->behaviourSlot_] = nullptr;
      ++deadBehaviours_;
    }
  }
}

void World::flushDestroys() {
  // onDestroy may ask for more destruction; keep going until the queue is dry.
  for (int round = 0; round < 64; ++round) {
    // The number of rounds is limited, so hooks that keep asking for more cannot hold up the frame
    // forever; what is left stays queued for the next flush.
    if (destroyQueue_.empty() && componentDestroyQueue_.empty()) break;
    // Taken out of the members first, so requests made by the hooks go into the empty queues and
    // form the next round.
    std::vector<Ref<SceneObject>> objects = std::move(destroyQueue_);
    std::vector<Ref<Component>> comps = std::move(componentDestroyQueue_);
    destroyQueue_.clear();
    componentDestroyQueue_.clear();

    // Hooks for the whole batch first, while every object is still in memory.
    std::vector<SceneObject*> doomed;
    for (auto& r : objects)
      if (SceneObject* o = r.get(); o && !o->destroying_) {
        notifyDestroying(*o);
        doomed.push_back(o);
      }
    std::vector<Component*> doomedComps;
    for (auto& r : comps) {
      Component* c = r.get();
      // Components of the objects handled above are already marked and drop out here, so their
      // hooks do not run twice.
      if (!c || c->destroying_) continue;
      c->destroying_ = true;
      if (Behaviour* b = c->behaviour_) {
        if (b->enabledNotified_) {
          b->enabledNotified_ = false;
          b->onDisable();
        }
        stopRoutines(*b);
        cancelCalls(*b, nullptr);
        if (b->awoken_) b->onDestroy();
      }
      unregisterComponent(*c);
      doomedComps.push_back(c);
    }

    // Then free them. An object whose ancestor is also doomed goes with it.
    for (auto& r : objects) {
      // Read through the Ref again: when an object was queued twice, its first entry has already
      // freed it.
      SceneObject* o = r.get();
      if (!o || std::find(doomed.begin(), doomed.end(), o) == doomed.end()) continue;
      bool ancestorDoomed = false;
      for (SceneObject* p = o->parent_; p; p = p->parent_)
        if (std::find(doomed.begin(), doomed.end(), p) != doomed.end()) ancestorDoomed = true;
      if (ancestorDoomed) continue;
      auto& list = siblingsOf(*o);
      auto it = std::find_if(list.begin(), list.end(), [o](auto& p) { return p.get() == o; });
      if (it != list.end()) {
        // Moved out before the erase, so the destructors run at the end of this block, when the
        // list is whole again.
        std::unique_ptr<SceneObject> gone = std::move(*it);
        list.erase(it);
      }
    }
    for (Component* c : doomedComps) {
      if (!c->object_ || c->object_->destroying_) continue;  // freed with its object
      auto& list = c->object_->components_;
      auto it = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
      if (it != list.end()) {
        std::unique_ptr<Component> gone = std::move(*it);
        list.erase(it);
      }
    }
  }
}

void World::compactRegistries() {
  // Worth the pass only with at least 64 dead slots that make up half the list or more: 100 dead
  // of 200 are compacted, 100 of 201 are not.
  if (deadBehaviours_ < 64 || deadBehaviours_ * 2 < behaviours_.size()) return;
  std::erase(behaviours_, nullptr);
  // The stored slot numbers must follow the move, or unregisterComponent() would no longer find
  // the entry.
  for (size_t i = 0; i < behaviours_.size(); ++i) behaviours_[i]->behaviourSlot_ = i;
  deadBehaviours_ = 0;
  for (auto& [type, list] : byType_) {
    std::erase(list, nullptr);
    for (size_t i = 0; i < list.size(); ++i) list[i]->typeSlot_ = i;
  }
}

// ---------------------------------------------------------------- templates

void World::registerTemplate(std::string path, TemplateBuilder builder) {
  templates_[std::move(path)] = std::move(builder);
}

bool World::hasTemplate(std::string_view path) const {
  return templates_.count(std::string(path)) > 0;
}

// ---------------------------------------------------------------- scenes

void World::registerScene(int buildIndex, std::string name, SceneBuilder build,
                          SceneBuilder prepare) {
  sceneDefs_[buildIndex] = {std::move(name), std::move(build), std::move(prepare)};
}

// Only noted here and carried out at the end of the frame; a later request in the same frame
// replaces an earlier one.
void World::loadScene(int buildIndex) { requestedLoad_ = buildIndex; }

std::shared_ptr<AsyncSceneLoad> World::loadSceneAsync(int buildIndex) {
  auto load = std::make_shared<AsyncSceneLoad>();
  load->buildIndex_ = buildIndex;
  auto def = sceneDefs_.find(buildIndex);
  // With nothing to prepare, the load is ready at once and only waits for its activation at the
  // end of a frame.
  if (def != sceneDefs_.end() && !def->second.prepare) {
    load->prepared_ = true;
    load->progress_ = 0.9f;
  }
  asyncLoads_.push_back(load);
  return load;
}

// Each load is prepared once and, if allowed, activated in the same pass; otherwise it stays at
// 0.9 until allowSceneActivation is set. The index and the copied pointer keep the loop valid when
// a hook of the activated scene starts another load.
void World::advanceAsyncLoads() {
  for (size_t i = 0; i < asyncLoads_.size(); ++i) {
    std::shared_ptr<AsyncSceneLoad> load = asyncLoads_[i];
    if (load->done_) continue;
    if (!load->prepared_) {
      auto def = sceneDefs_.find(load->buildIndex_);
      if (def != sceneDefs_.end() && def->second.prepare) def->second.prepare(*this);
      load->prepared_ = true;
      load->progress_ = 0.9f;  // everything loaded; activation may be held back
    }
    if (load->allowSceneActivation) {
      activateScene(load->buildIndex_);
      load->progress_ = 1.0f;
      load->done_ = true;
    }
  }
  std::erase_if(asyncLoads_, [](auto& l) { return l->done_; });
}

void World::loadSceneNow(int buildIndex) {
  if (inFrame_) {
    // The running stage still holds the scene's objects.
    misuse("loadSceneNow during a frame: use loadScene");
    // Reached when misuse() did not abort: the load is put off to the end of the frame.
    loadScene(buildIndex);
    return;
  }
  activateScene(buildIndex);
}

void World::unloadAll() {
  if (inFrame_) {
    return misuse("unloadAll during a frame: call it after the last frame (quit ends the loop)");
  }
  // Pending loads are dropped first, so none of them is left to build a scene afterwards.
  requestedLoad_ = -1;
  asyncLoads_.clear();
  unloadScene(current_.id);
  unloadScene(0);
  // Carries out the destruction that hooks asked for during the unloading, and then the trees held
  // back are freed at once instead of waiting for another frame.
  flushDestroys();
  unloadedToFree_.clear();
}

void World::releaseTree(SceneObject& o) {
  o.releaseRefs();
  for (auto& c : o.components_) c->releaseRefs();
  for (auto& child : o.children_) releaseTree(*child);
}

// Runs the destruction hooks of every root, then frees the trees or sets them aside, and tells the
// systems last. Scene 0 stands for the survivors; any other id must be the current scene's, or
// nothing happens.
void World::unloadScene(int sceneId) {
  Scene& scene = sceneId == 0 ? survivors_ : current_;
  if (sceneId != 0 && scene.id != sceneId) return;
  std::vector<SceneObject*> roots;
  for (auto& o : scene.roots) roots.push_back(o.get());
  // Which roots can wait to be freed: none of their components gives
  // anything back to a system when destroyed.
  std::vector<bool> freeLater;
  for (SceneObject* o : roots) {
    // Reset for each root, since notifyDestroying() sets it for the tree it walks. Survivors are
    // never held back.
    sawReleasingComponent_ = false;
    notifyDestroying(*o);
    freeLater.push_back(sceneId != 0 && !sawReleasingComponent_);
  }
  // Destruction asked for during the hooks is already covered.
  std::erase_if(destroyQueue_, [sceneId](auto& r) { return !r || r->sceneId() == sceneId; });
  // Emptied before the trees are freed, so no destructor finds a half-destroyed tree in the
  // scene's list.
  std::vector<std::unique_ptr<SceneObject>> gone = std::move(scene.roots);
  scene.roots.clear();
  // Every hook has run: from here on no Ref reads the old scene's objects.
  // Freeing the memory of a whole interface takes as long as building one,
  // so those trees go at the end of the next frame, not in this one.
  for (size_t i = 0; i < gone.size() && i < freeLater.size(); ++i)
    if (freeLater[i] && gone[i].get() == roots[i]) {
      // The root is compared with the one noted before the hooks, because a hook may have changed
      // the list and shifted the positions.
      releaseTree(*gone[i]);
      unloadedToFree_.push_back(std::move(gone[i]));
    }
  gone.clear();
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->sceneUnloaded(sceneId);
}

void World::activateScene(int buildIndex) {
  // Looked up before anything is unloaded, so an unknown index leaves the present scene as it is.
  auto def = sceneDefs_.find(buildIndex);
  if (def == sceneDefs_.end()) {
    log_.error("no scene with build index " + std::to_string(buildIndex));
    return;
  }
  unloadScene(current_.id);
  // Each activation gets a new id, even when the same build index is loaded again, so objects of
  // the old and new scene are told apart.
  current_ = Scene{nextSceneId_++, buildIndex, {}};
  currentSceneId_ = current_.id;
  activeBuildIndex_ = buildIndex;
  ++sceneLoadCount_;
  // The whole scene is built as one batch, so an awake can already find objects that were created
  // after its own.
  beginBuild();
  def->second.build(*this);
  endBuild();
}

}  // namespace rt
