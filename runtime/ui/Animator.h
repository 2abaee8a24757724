// Animator: short tweens of interface objects, played on named triggers and
// booleans: a screen that slides in and out, a panel that opens on a bool, a
// counter that pops.
//
//   animator.onTrigger("homeBack", Tween{.target = home, .toPosition = Vec2{0, 0},
//                                        .fromAlpha = 0.0f, .toAlpha = 1.0f});
//   animator.onBool("isSetting", true, Tween{.toScale = Vec3{1, 1, 1}},
//                                false, Tween{.toScale = Vec3{0, 0, 1}});
//   animator.setTrigger("homeBack");  animator.setBool("isSetting", true);
//
// A Tween animates any of anchoredPosition, localScale and alpha (the
// target's CanvasGroup if it has one, else its Image or Text) from a value
// (default: wherever it is when the tween starts) to a value, over a
// duration after a delay, eased. A clip is a list of tweens played together.
//
// Timing: setTrigger and a setBool that changes the value queue their clip;
// the Animator's next update() starts it and advances it by that frame's
// deltaTime (unscaled time if useUnscaledTime()), so a 0.3 s clip set in
// frame N ends in frame N + 18 at 60 Hz, exactly on its end values. A new
// tween takes over a property from any older tween still animating it on the
// same object. A disabled Animator (or one on an inactive object) is frozen:
// nothing advances, queued clips wait. Unknown names are ignored (one
// warning per name in the log).
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "runtime/math/math.h"
#include "runtime/scene/Behaviour.h"
#include "runtime/scene/Ref.h"

namespace rt {

enum class Ease { Linear, OutQuad, OutCubic, InOutQuad, OutBack };

// Eased progress for t in 0..1 (clamped); every ease maps 0 to 0 and 1 to 1.
float applyEase(Ease ease, float t);

struct Tween {
  Ref<SceneObject> target{};  // none: the Animator's own object
  std::optional<Vec2> fromPosition{};
  std::optional<Vec2>
      toPosition{};  // anchoredPosition (localPosition x, y without a RectTransform)
  std::optional<Vec3> fromScale{};
  std::optional<Vec3> toScale{};  // localScale
  std::optional<float> fromAlpha{};
  std::optional<float> toAlpha{};
  float duration = 0.3f;  // seconds; 0 jumps to the end values
  float delay = 0;        // seconds before it starts moving (from-values apply at once)
  Ease ease = Ease::OutCubic;
};

using Clip = std::vector<Tween>;

class Animator : public Behaviour {
 public:
  // Adds the tweens to what the trigger plays.
  Animator& onTrigger(const std::string& name, Tween tween);
  Animator& onTrigger(const std::string& name, Clip clip);
  // Declares a bool (initially false) with the clip each value plays.
  Animator& onBool(const std::string& name, bool valueA, Tween clipA, bool valueB, Tween clipB);
  Animator& onBool(const std::string& name, bool valueA, Clip clipA, bool valueB, Clip clipB);

  void setTrigger(const std::string& name);
  // Plays the value's clip when the value changes.
  void setBool(const std::string& name, bool value);
  // The bool's value; false for an unknown name.
  bool getBool(const std::string& name) const;
  bool hasParameter(const std::string& name) const;

  // Anything queued or still moving.
  bool isPlaying() const { return !pending_.empty() || !active_.empty(); }
  // Starts what is queued and jumps every tween to its end values.
  void finish();

  bool useUnscaledTime() const { return unscaled_; }
  void setUseUnscaledTime(bool on) { unscaled_ = on; }

  void update() override;

 private:
  enum class Channel { Position, Scale, Alpha };
  struct Running {
    Ref<SceneObject> target;
    Channel channel;
    Vec3 from, to;  // Vec2 and float values use the first components
    float duration, delay, elapsed;
    Ease ease;
  };
  void queue(const Clip& clip);
  void startTween(const Tween& tween);
  void startChannel(SceneObject& target, Channel channel, Vec3 from, Vec3 to, const Tween& tween);
  void advance(float dt);
  static Vec3 read(SceneObject& target, Channel channel);
  static void write(SceneObject& target, Channel channel, Vec3 value);
  void warnUnknown(const std::string& name);

  struct BoolParameter {
    bool value = false;
    Clip onTrue, onFalse;
  };
  std::unordered_map<std::string, Clip> triggers_;
  std::unordered_map<std::string, BoolParameter> bools_;
  std::unordered_set<std::string> warned_;
  std::vector<Clip> pending_;
  std::vector<Running> active_;
  bool unscaled_ = false;
};

}  // namespace rt
