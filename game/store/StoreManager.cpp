/*
 * Keeps one store tile's look in step with the preferences, where the object's name is the
 * ownership key and also yields the keys for its view count and alert. A tap runs onSelection,
 * which wears an owned ball and re-marks the other owned tiles in the four groups. A roll stores
 * its prize first, through grantOwnership or creditView; for a video tile revealView later shows
 * the result and, after an unlock, goes through onSelection to wear the ball. Between those two
 * steps awaitingReveal keeps a tap from wearing it.
 */
#include "game/store/StoreManager.h"

#include "game/core/ball_keys.h"
#include "game/core/pref_keys.h"
#include "game/core/saturating.h"
#include "game/core/services.h"
#include "game/core/stored_values.h"
#include "game/rewards/AdWait.h"
#include "game/sound/SoundManager.h"
#include "game/store/cameraFollow.h"
#include "runtime/platform/Preferences.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"

namespace game {

namespace {
constexpr const char* kStoreGroups[] = {"part1", "part2", "part3", "part4"};
SoundManager* sound(rt::World& w) { return w.findObjectOfType<SoundManager>(); }
}  // namespace

void StoreManager::showChild(size_t index, bool on) const {
  if (rt::SceneObject* c = object().child(index)) c->setActive(on);
}

// Reads the preference afresh, so it turns true as soon as a prize is stored, while isAvailable
// stays false until revealView or the next start.
bool StoreManager::owned() const {
  return prefs(world()).getString(name()) == keys::kAvailable;
}

void StoreManager::showViews(int views) const {
  if (rt::SceneObject* badge = object().child(6))
    if (rt::SceneObject* label = badge->child(0))
      if (auto* t = label->getComponent<rt::Text>())
        t->setText(std::to_string(views) + "/" + std::to_string(AdCount));
}

// Every tile of the four groups owned: the home screen stops offering the store.
void StoreManager::noteWhenAllOwned() const {
  rt::World& w = world();
  size_t ownedTiles = 0;
  for (const char* group : kStoreGroups)
    if (rt::SceneObject* part = w.find(group))
      for (size_t i = 0; i < part->childCount(); ++i)
        if (auto* item = part->child(i)->getComponent<StoreManager>(); item && item->owned())
          ++ownedTiles;
  // Tiles awaiting their reveal count here too. The match is exact, so this 21 and the one in
  // onSelection must equal the number of tiles under the four groups.
  if (ownedTiles == 21) prefs(w).setString(keys::kAllBallIsAvailable, "yes");
}

void StoreManager::start() {
  rt::Preferences& store = prefs(world());
  if (adBasedBall) showViews(store.getInt(adCountKey(name())));
  // Stored before isAvailable is read, so that ball1's own tile comes up unlocked on a first run.
  store.setString("ball1", keys::kAvailable);
  store.setString(alertKey("ball1"), "canShow");
  isAvailable = store.getString(name()) == keys::kAvailable;
  showChild(2, !isAvailable);
  if (adBasedBall) showChild(6, !isAvailable);
  // The default is set before the comparison below, so one tile shows as selected even when
  // nothing was chosen yet.
  if (readCurrentBall(world()).empty()) store.setString(keys::kCurrentBall, "ball1");
  if (readCurrentBall(world()) == name()) {
    showChild(0, true);
    showChild(1, false);
  }
  objToRotate = object().child(3);
  if (!selfButton) selfButton = object().getComponent<rt::Button>();
  if (rt::Button* b = selfButton.get()) {
    rt::Ref<StoreManager> self(this);
    b->addListener([self] {
      if (StoreManager* s = self.get()) s->onSelection();
    });
  }
}

void StoreManager::update() {
  if (rt::SceneObject* model = objToRotate.get()) model->transform().rotate({0, 1, 0}, 3.5f);
}

void StoreManager::onAlertcheck() {
  // On a video tile child 6 is the views badge, which this check must not switch.
  if (adBasedBall || object().childCount() != 7) return;
  rt::Preferences& store = prefs(world());
  bool show = false;
  if (store.getString(name()) == keys::kAvailable && !awaitingReveal) {
    // Wearing the ball retires its mark for good: the stored value keeps it hidden after another
    // ball is chosen.
    if (readCurrentBall(world()) == name()) store.setString(alertKey(name()), "canFalse");
    show = store.getString(alertKey(name())) != "canFalse";
  }
  showChild(6, show);
}

void StoreManager::onSelection() {
  rt::World& w = world();
  rt::Preferences& store = prefs(w);
  if (store.getString(name()) == keys::kAvailable && !awaitingReveal) {
    if (SoundManager* s = sound(w)) s->onButtonTap();
    allAvailableBall.clear();
    // Tiles still awaiting their reveal are left out, otherwise the loop below would show their
    // unselected mark and give the prize away.
    for (const char* group : kStoreGroups)
      if (rt::SceneObject* part = w.find(group))
        for (size_t i = 0; i < part->childCount(); ++i)
          if (auto* item = part->child(i)->getComponent<StoreManager>();
              item && item->owned() && !item->awaitingReveal)
            allAvailableBall.emplace_back(part->child(i));
    for (auto& ref : allAvailableBall) {
      rt::SceneObject* entry = ref.get();
      if (!entry) continue;
      auto* item = entry->getComponent<StoreManager>();
      if (entry == &object()) {
        store.setString(keys::kCurrentBall, name());
        showChild(0, true);
        showChild(1, false);
        // Runs after the current ball is stored, since the check retires the mark by comparing
        // that value with this tile's name.
        onAlertcheck();
      } else if (item) {
        item->showChild(0, false);
        item->showChild(1, true);
      }
    }
    if (allAvailableBall.size() == 21) store.setString(keys::kAllBallIsAvailable, "yes");
  }
  if (taskBasedBall)
    if (rt::SceneObject* label = w.find("taskText")) {
      // Switched off first so that a label already showing is enabled anew.
      label->setActive(false);
      label->setActive(true);
      if (auto* t = label->getComponent<rt::Text>()) t->setText(taskText);
    }
}

void StoreManager::grantOwnership() {
  prefs(world()).setString(name(), keys::kAvailable);
  // revealView returns early for a tile that is not adBasedBall, so it does not clear this flag
  // here.
  awaitingReveal = true;
  noteWhenAllOwned();
}

void StoreManager::creditView() {
  if (!adBasedBall) return;
  rt::Preferences& store = prefs(world());
  int views = saturatingAdd(store.getInt(adCountKey(name())), 1);
  store.setInt(adCountKey(name()), views);
  awaitingReveal = true;
  // With AdCount 3 and 2 views stored, this credit makes 3 and unlocks the ball; a credit past
  // that stores only the count.
  if (views == AdCount) {
    store.setString(name(), keys::kAvailable);
    noteWhenAllOwned();
  }
}

void StoreManager::revealView() {
  if (!adBasedBall) return;
  // Must be cleared before onSelection below, which ignores a tile still awaiting its reveal.
  awaitingReveal = false;
  rt::World& w = world();
  rt::Preferences& store = prefs(w);
  showViews(store.getInt(adCountKey(name())));
  showChild(5, false);
  // Puts the tile back to its plain locked look; the owned branch then undoes it.
  showChild(0, false);
  showChild(1, false);
  showChild(2, true);
  if (owned()) {
    isAvailable = true;
    showChild(0, true);
    showChild(2, false);
    showChild(3, true);
    showChild(5, false);
    store.setString(keys::kCurrentBall, name());
    onSelection();
    if (SoundManager* s = sound(w)) s->onShopUnlock();
    showChild(6, false);
  }
  if (AdWait* offer = w.findObjectOfType<AdWait>())
    if (rt::Image* b = offer->askAdButton.get()) b->setColor({1, 1, 1, 1});
  if (cameraFollow* cam = w.findObjectOfType<cameraFollow>())
    if (rt::Image* b = cam->storeBackBtn.get()) b->setColor({1, 1, 1, 1});
}

}  // namespace game
