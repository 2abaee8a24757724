// Small behaviours that give the screens their motion and keep their looks
// in step with what the game changes.
//
// ScreenIntro: each time a screen is shown, its panel slides up and fades in
// (ease-out). A screen that slides out on an animator trigger ("ovrBack",
// "rewardBack", "homeBack") may be hidden before or after that clip ran; so
// first the old clip is finished and the screen put back where it rests,
// and a fresh showing never inherits a faded or moved-away screen.
//
// StoredCoinsLabel: keeps its Text at the stored coins, for the coin counters
// of screens shown while the HUD's is hidden (coins are stored as each one
// lands, so the label counts them in as they arrive).
//
// DimWithImage: keeps its object's CanvasGroup at the alpha of a button's
// face, so the caption and icon of a button the game greys out (by setting
// its face's alpha) grey out with it.
//
// StartGuardLook: while the home screen's start guard holds (the first
// moments after the scene loads, when the settings gear, the store and the
// share button ignore taps) those buttons look disabled: a greyed face with
// no bottom edge, a faded icon and caption. They come alive when it ends.
#pragma once

#include <string>
#include <vector>

#include "runtime/math/math.h"
#include "runtime/scene/World.h"
#include "runtime/ui/Animator.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"

namespace game {

class ScreenIntro : public rt::Behaviour {
 public:
  // The screen's own animator for its exit clip (none: it has none).
  rt::Ref<rt::Animator> exitAnimator;
  // What slides and fades in (none: the screen itself only fades in).
  rt::Ref<rt::SceneObject> panel;
  rt::Vec2 slideFrom{0, -160};  // offset the panel starts at
  float seconds = 0.35f;
  float delay = 0;

  void awake() override;
  void onEnable() override;

 private:
  rt::Vec2 screenRest_{};
  rt::Vec2 panelRest_{};
  bool restKnown_ = false;
  rt::Ref<rt::Animator> introAnimator_;
};

class StoredCoinsLabel : public rt::Behaviour {
 public:
  void onEnable() override { show(); }
  void update() override { show(); }

 private:
  void show();
};

class DimWithImage : public rt::Behaviour {
 public:
  rt::Ref<rt::Image> source;

  void onEnable() override { follow(); }
  void update() override { follow(); }

 private:
  void follow();
};

// WheelWinLook: when a spin of the wheel ends, the winning sector (the one
// under the pointer) lights up and a callout shows the amount won; both go
// when the next spin starts or the wheel screen is shown again.
class WheelWinLook : public rt::Behaviour {
 public:
  rt::Ref<class FortuneWheelManager> wheel;
  rt::Ref<rt::SceneObject> highlight;
  rt::Ref<rt::SceneObject> callout;
  rt::Ref<class rt::Text> amount;
  rt::Ref<rt::SceneObject> disc;  // its children "sector0".."sector11"

  void onEnable() override;
  void update() override;
  bool showsWin() const { return shown_; }

 private:
  void show(bool on);
  rt::Ref<rt::SceneObject> winner_;
  bool wasSpinning_ = false;
  bool shown_ = false;
  float age_ = 0;
};

// ShownWhileEmpty: its object shows while a Text is empty (a placeholder
// in a box the game fills in later).
class ShownWhileEmpty : public rt::Behaviour {
 public:
  rt::Ref<rt::Text> watched;
  rt::Ref<rt::SceneObject> placeholder;
  void update() override { follow(); }
  void onEnable() override { follow(); }

 private:
  void follow();
};

// StoreReveal: when the store's roll (a random unlock or a video roll) ends
// by wearing a ball that was not owned when the store opened, the new ball
// is shown large and turning with a burst of rays, its name under it. The
// reveal catches no taps and waits for nothing: every timing of the roll and
// the store stays as it was.
class StoreReveal : public rt::Behaviour {
 public:
  static constexpr float kSeconds = 1.8f;
  rt::Ref<rt::SceneObject> reveal;  // the layer shown (a CanvasGroup on it)
  rt::Ref<rt::SceneObject> model;   // the ball's MeshRenderer
  rt::Ref<rt::Text> name;

  void onEnable() override;
  void update() override;
  // The ball shown now, empty when none.
  const std::string& revealing() const { return revealing_; }

 private:
  void snapshot();
  std::vector<std::string> owned_;
  std::string worn_;
  std::string revealing_;
  float age_ = 0;
};

// CoveredByModal: while one of a layer's modal screens is up (a screen of
// the game, or with `platformCards` a card of the platform: the leaderboards,
// the achievements, an advert), what the layer covers fades out, so nothing
// under the modal's dim reads as active; it fades back in when the modal
// goes. Only the looks change: what is covered keeps its texts, positions
// and timings, and the modal's backdrop takes the taps meanwhile.
class CoveredByModal : public rt::Behaviour {
 public:
  static constexpr float kSeconds = 0.2f;  // the fade either way

  // Adds a layer: `covered` (each given a CanvasGroup of its own) fades while
  // any of `modals` shows.
  void add(std::vector<rt::SceneObject*> modals, bool platformCards,
           std::vector<rt::SceneObject*> covered);
  // The alpha a layer gives what it covers now (1: not covered).
  float alphaOf(size_t layer) const { return layer < layers_.size() ? layers_[layer].alpha : 1; }

  void onEnable() override { follow(true); }
  void update() override { follow(false); }

 private:
  void follow(bool snap);
  struct Layer {
    std::vector<rt::Ref<rt::SceneObject>> modals;
    bool platformCards = false;
    std::vector<rt::Ref<rt::CanvasGroup>> groups;
    float alpha = 1;
  };
  std::vector<Layer> layers_;
};

class StartGuardLook : public rt::Behaviour {
 public:
  // Each button's face; its CanvasGroup (added here) fades the icon and caption.
  void add(rt::Image& face);
  void update() override { follow(); }
  void onEnable() override { follow(); }

 private:
  void follow();
  struct Entry {
    rt::Ref<rt::Image> face;
    rt::Color fill;
    float edge;
    rt::Color edgeColor;
  };
  std::vector<Entry> entries_;
  int shown_ = -1;  // 1 guarded, 0 alive, -1 not yet drawn
};

}  // namespace game
