// UIManager's heads-up display: the per-frame labels, the level bar, the
// continue countdown, the trigger of the level clear and the level timer;
// the greetings, the chest-fill counter and the FloatingText popup.
#include "game/flow/UIManager.h"

#include <cmath>

#include "game/core/play_events.h"
#include "game/core/pref_keys.h"
#include "game/core/services.h"
#include "game/services/AdsCotroller.h"
#include "runtime/platform/Preferences.h"
#include "runtime/ui/RectTransform.h"

namespace game {

namespace {

rt::Image* imageOf(rt::SceneObject* o) { return o ? o->getComponent<rt::Image>() : nullptr; }

void setLabel(rt::Text* t, const std::string& s) {
  if (t) t->setText(s);
}

}  // namespace

void UIManager::update() { hudStep(); }

void UIManager::hudStep() {
  rt::World& w = world();
  Platform& p = platform(w);

  // This flag is cleared after its handler, so setting it again inside the handler has no effect;
  // the two flags below are cleared first, so a request raised inside their handlers waits for the
  // next step.
  if (shieldBool) {
    aftrAdOfShield();
    shieldBool = false;
  }
  if (rt::SceneObject* model = shieldBallObj.get()) model->transform().rotate({0, 1, 0}, 3.5f);
  // This step only hides the banner; regaining the network does not show it again here.
  if (p.reachability && !p.reachability->isReachable())
    if (rt::SceneObject* banner = banner_img.get()) banner->setActive(false);
  if (isafterads) {
    isafterads = false;
    afterRewardAd();
  }
  if (isafterspin) {
    isafterspin = false;
    spinRewardComplete();
  }

  // Read anew each step, so a coin change made anywhere shows without a notification.
  std::string coins = std::to_string(prefs(w).getInt(keys::kCoin));
  setLabel(coinText.get(), coins);
  setLabel(coinInStore.get(), coins);
  if (rt::Text* score = crntScrParent.get()) {
    score->setText(std::to_string(currentScore));
    if (rt::SceneObject* copy = score->object().child(0))
      setLabel(copy->getComponent<rt::Text>(), std::to_string(currentScore));
  }

  const PlayEvents& events = playEvents(w);
  // Empty when the hook is unwired or no ball is in play; the bar's progress, the clear trigger
  // and the timer below then stand still.
  const std::optional<float> climbed = ask(events.activeBallProgress, std::nullopt);
  const bool playing = climbed.has_value();  // the scene has a ball
  const float progress = climbed.value_or(0.0f);
  rt::Image* bar = imageOf(fillLvlImage.get());
  // The bar moves at most 0.02 per step: from empty to a progress of 50 takes about 25 steps.
  if (playing && bar)
    bar->setFillAmount(rt::moveTowards(bar->fillAmount(), progress / 100.0f, 0.02f));
  // The badge beside the bar waits for a completely full bar, then fills by up to 0.3 a step, four
  // steps from empty.
  if (bar && bar->fillAmount() == 1.0f) {
    rt::SceneObject* barParent = fillLvlImage->parent();
    if (rt::SceneObject* badge = barParent ? barParent->child(1) : nullptr) {
      if (rt::Image* badgeImage = badge->getComponent<rt::Image>())
        badgeImage->setFillAmount(rt::moveTowards(badgeImage->fillAmount(), 1.0f, 0.3f));
      if (rt::SceneObject* label = badge->child(0))
        if (rt::Text* t = label->getComponent<rt::Text>()) t->setColor(rt::Color::black());
    }
  }

  // Runs only while the canvas is visible. A full countdown loses 0.01 a step, so it empties in
  // about 100 steps, and then the image two levels above it is faded.
  if (ovrCanvas && ovrCanvas->activeInHierarchy() && fillAlrt) {
    rt::Image* countdown = fillAlrt.get();
    countdown->setFillAmount(countdown->fillAmount() - 0.01f);
    if (countdown->fillAmount() <= 0) {
      rt::SceneObject* parent = countdown->object().parent();
      if (rt::Image* button = imageOf(parent ? parent->parent() : nullptr))
        button->setColor({1, 1, 1, 0.2f});
    }
  }

  // Progress can stay at 100 for many steps; loopOnce keeps clearWit from being scheduled again on
  // each of them.
  if (playing && progress >= 100 && !loopOnce) {
    canTap = true;
    invoke(&UIManager::clearWit, 1.3f);
    loopOnce = true;
  }

  if (playing && !isLevelClear) {
    // tempTime is the start and finalTempTime the latest whole second until the level is clear.
    // Zero means not started, so a ball first seen at 0.3 s, which rounds to 0, gets its start at
    // a later step, once the rounded time is 1.
    float now = rt::roundHalfEven(float(w.time().time));
    if (tempTime == 0) tempTime = now;
    finalTempTime = now;
  }
}

rt::StepRoutine UIManager::iswait_banner() {
  co_await rt::WaitSeconds(0.2f);
  AdsCotroller::ShowAds_banner();
}

void UIManager::showGreet(const std::string& type) {
  const char* path = type == "good" ? "GreetTxt" : type == "bad" ? "GreetTxts" : nullptr;
  // An unknown type makes no popup.
  if (!path) return;
  const auto& texts = type == "good" ? goodGreetTxt : badGreetTxt;
  rt::SceneObject* greet = world().instantiate(path);
  if (!greet) return;
  // With no texts the template's own label stays; the upper bound of the draw is exclusive, so the
  // index is within the list.
  if (!texts.empty())
    if (rt::SceneObject* label = greet->child(0))
      setLabel(label->getComponent<rt::Text>(),
               texts[size_t(world().random().intRange(0, int(texts.size())))]);
  if (rt::SceneObject* front = world().find("frontBg")) greet->setParent(front, true);
  // Set after parenting, since an anchored position is relative to the parent.
  if (auto* rect = greet->getComponent<rt::RectTransform>()) rect->setAnchoredPosition({150, -350});
  world().destroy(*greet, 1.5f);
}

// One step of a repeated call. With netFloat at 50, tempFill grows by 0.0015 until it rounds above
// 50 percent, past about 0.505; the next call sets it to exactly 0.5 and cancels the repeat.
void UIManager::countFill() {
  float shown = rt::roundHalfEven(tempFill * 100.0f);
  if (shown <= netFloat) {
    tempFill += 0.0015f;
  } else {
    tempFill = netFloat / 100.0f;
    cancelInvoke(&UIManager::countFill);
  }
  if (rt::Image* chest = chestObj.get()) {
    chest->setFillAmount(tempFill);
    // The label is taken from the image's own fill, so the text matches the amount the image
    // holds.
    setLabel(chstFillTxt.get(),
             std::to_string(int(rt::roundHalfEven(chest->fillAmount() * 100.0f))) + "%");
  }
}

}  // namespace game
