/*
 * Finds progress by comparing each look with values remembered from the one before. The
 * constructor takes the baseline of owned balls, stored coins and unlock price; look() then
 * reports differences and moves the baseline on. Coins reported come from the HUD label, while the
 * stored coin count serves only to tell a bought ball from one gained otherwise.
 */
#include "game/autoplay/shown_progress.h"

#include <charconv>

#include "game/core/pref_keys.h"
#include "game/core/services.h"
#include "game/flow/UIManager.h"
#include "runtime/platform/Preferences.h"
#include "runtime/scene/World.h"
#include "runtime/ui/Text.h"

namespace game {

namespace {

// The player's starting ball, owned before any store is shown.
constexpr int kStartingBall = 1;

rt::Preferences* storeOf(rt::World& world) {
  Platform* p = world.service<Platform>();
  return p ? p->prefs : nullptr;
}

// Built once on first use; slot 0 stays empty so that ball n sits at index n.
const std::array<std::string, kBallCount + 1>& ballKeys() {
  static const std::array<std::string, kBallCount + 1> keys = [] {
    std::array<std::string, kBallCount + 1> all;
    for (int n = 1; n <= kBallCount; ++n) all[size_t(n)] = ballKey(n);
    return all;
  }();
  return keys;
}

// The number the HUD's coin counter shows, if it shows one.
std::optional<int> counterValue(rt::World& world) {
  UIManager* ui = world.findObjectOfType<UIManager>();
  rt::Text* label = ui ? ui->coinText.get() : nullptr;
  if (!label) return std::nullopt;
  const std::string& text = label->text();
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole label must be a number: "1,200" stops at the comma and an empty label fails to
  // parse, and both give nullopt.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

ShownProgress::ShownProgress(rt::World& world) : sceneLoads_(world.sceneLoadCount()) {
  rt::Preferences* store = storeOf(world);
  if (!store) return;
  for (int n = 1; n <= kBallCount; ++n)
    owned_[size_t(n)] =
        n == kStartingBall || store->getString(ballKeys()[size_t(n)]) == keys::kAvailable;
  storedCoins_ = store->getInt(keys::kCoin);
  price_ = store->getInt(keys::kRequiredCoin);
}

std::vector<ShownChange> ShownProgress::look(rt::World& world) {
  std::vector<ShownChange> changes;
  bool sceneStarts = world.sceneLoadCount() != sceneLoads_;
  sceneLoads_ = world.sceneLoadCount();
  // A change missed on a skipped frame is not lost: counter_ keeps its old value, so the next look
  // still sees the difference. As counter_ starts empty, the first readable value is reported too.
  if (!sceneStarts)
    if (std::optional<int> shown = counterValue(world); shown && shown != counter_) {
      counter_ = shown;
      ShownChange& c = changes.emplace_back();
      c.kind = ShownChange::Kind::Coins;
      c.coins = *shown;
    }

  rt::Preferences* store = storeOf(world);
  if (!store) return changes;
  // Only the store's random unlock spends coins, and it pays the price
  // that stood before it.
  int coins = store->getInt(keys::kCoin);
  // With 500 coins stored at the last look, 300 now and price_ at 200, the first newly owned ball
  // is reported as bought for 200; any other in the same look is an unlock at price 0.
  bool paid = coins < storedCoins_;
  for (int n = 1; n <= kBallCount; ++n) {
    if (owned_[size_t(n)] || store->getString(ballKeys()[size_t(n)]) != keys::kAvailable) continue;
    owned_[size_t(n)] = true;
    ShownChange& c = changes.emplace_back();
    c.kind = paid ? ShownChange::Kind::BallBought : ShownChange::Kind::BallUnlocked;
    c.ball = ballKeys()[size_t(n)];
    c.price = paid ? price_ : 0;
    paid = false;  // one roll, one ball paid for
  }
  // Must follow the loop, which needs the price from before the purchase.
  storedCoins_ = coins;
  price_ = store->getInt(keys::kRequiredCoin);
  return changes;
}

}  // namespace game
