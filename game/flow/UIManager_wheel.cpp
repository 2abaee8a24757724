// UIManager: the wheel screen's video spin and close button, and the home
// gift button's forward to the daily gift.
#include "game/core/play_events.h"
#include "game/flow/UIManager.h"
#include "game/services/demoads.h"
#include "game/sound/SoundManager.h"
#include "runtime/ui/EventSystem.h"

namespace game {

// The connection is checked first, so an offline player gets the message even when no spin is on
// offer. If nobody answers wheelSpinOffered, it counts as false and no ad is shown.
void UIManager::startRewardForSpin() {
  rt::World& w = world();
  if (!isReachable(w)) {
    noInternet({.parent = w.find("frontCanvas"), .message = "No Internet",
                .localPosition = {0, -500, 0}});
    return;
  }
  if (!ask(playEvents(w).wheelSpinOffered, false)) return;
  if (SoundManager* s = w.findObjectOfType<SoundManager>()) s->onButtonTap();
  if (demoads* ads = w.findObjectOfType<demoads>()) ads->ShowAd();
}

void UIManager::closeSpinCanvas() {
  rt::World& w = world();
  auto* events = w.findSystem<rt::EventSystem>();
  rt::SceneObject* pressed = events ? events->selected() : nullptr;
  auto* image = pressed ? pressed->getComponent<rt::Image>() : nullptr;
  // A dimmed close button, with an alpha other than exactly 1, does nothing. Neither does a call
  // with no selected object or one without an image.
  if (!image || image->color().a != 1.0f) return;
  if (SoundManager* s = w.findObjectOfType<SoundManager>()) s->onButtonTap();
  if (rt::SceneObject* screen = spinCanvas.get()) screen->setActive(false);
}

// The prize itself is left to whoever listens to payWheelSpin; no balance is changed here.
void UIManager::spinRewardComplete() {
  raise(playEvents(world()).payWheelSpin);
}

void UIManager::opnGiftCanvas() {
  raise(playEvents(world()).openGift);
}

}  // namespace game
