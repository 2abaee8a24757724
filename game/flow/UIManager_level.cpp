// UIManager's creation and first frame: the level's bands, spike numbers,
// colour theme and the bottom five rings of the tower.
#include "game/core/play_events.h"
#include "game/core/pref_keys.h"
#include "game/core/saturating.h"
#include "game/core/services.h"
#include "game/core/tower_plan.h"
#include "game/flow/UIManager.h"
#include "runtime/platform/Preferences.h"

namespace game {

void UIManager::awake() {
  rt::World& w = world();
  Platform& p = platform(w);
  if (p.analytics) {
    p.analytics->setLoggingEnabled(true);
    p.analytics->initialize(p.settings ? p.settings->analyticsKey : std::string());
  }
  w.screen().keepAwake = true;
  rt::Preferences& store = prefs(w);
  // A missing level reads as 0 and becomes 1 before setLevel is raised, so its listeners work with
  // a real level.
  if (store.getInt(keys::kLevel) == 0) store.setInt(keys::kLevel, 1);
  // Must come before the spike numbers are drawn: it sets the spikeCount and circleCount that the
  // draw uses.
  raise(playEvents(w).setLevel);

  spikeInt = drawSpikeNumbers(w.random(), spikeCount, circleCount);
  // The upper bound is exclusive, so the result is an index into bgSprites. Its users still check
  // the range, which covers an empty list.
  bgInt = w.random().intRange(0, int(bgSprites.size()));

  rt::SceneObject* level = w.find("Level");
  float y = kFirstRingBase;
  for (int k = 0; k < kRingsBuiltAtStart; ++k) {
    int n = w.random().intRange(1, kRingTemplateCount + 1);
    rt::SceneObject* ring = w.instantiate("Circles/obj" + std::to_string(n));
    // A ring that cannot be made leaves y unchanged, so the next one takes its place and the tower
    // has no gap.
    if (!ring) continue;
    if (level) ring->setParent(level, true);
    ring->setName(ringNameFromInstance(ring->name()));
    // The position is set after parenting and in world space, so an offset of the parent does not
    // shift the ring.
    ring->transform().setPosition({0, y + kRingSpacing, 0});
    y = ring->transform().position().y;
  }
}

void UIManager::start() {
  rt::World& w = world();
  if (PrimaryAdSdk* ads = platform(w).ads) ads->initialize([] {});
  if (rt::SceneObject* back = w.find("BackGround"))
    if (auto* image = back->getComponent<rt::Image>())
      if (bgInt >= 0 && size_t(bgInt) < bgSprites.size()) image->setSprite(bgSprites[size_t(bgInt)]);
  int level = prefs(w).getInt(keys::kLevel);
  if (rt::Text* t = lvlTxt.get()) t->setText(std::to_string(level));
  if (rt::Text* t = nxtLvlTxt.get()) t->setText(std::to_string(saturatingAdd(level, 1)));
  startRoutine(iswait_banner());
}

}  // namespace game
