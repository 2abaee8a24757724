/*
 * Collects report lines in one queue and prints them once the store has nothing pending. Each way
 * in, afterFrame and add, ends by trying flush, and finish empties the queue at the end even if
 * the store is still behind.
 */
#include "app/bot_report.h"

#include <cstdio>
#include <utility>

#include "runtime/platform/PrefStore.h"

namespace app {

BotReport::BotReport(rt::World& world, rt::PrefStore* store) : store_(store), shown_(world) {}

void BotReport::afterFrame(rt::World& world) {
  for (const game::ShownChange& c : shown_.look(world)) {
    switch (c.kind) {
      case game::ShownChange::Kind::Coins:
        waiting_.push_back("coins " + std::to_string(c.coins));
        break;
      case game::ShownChange::Kind::BallBought:
        waiting_.push_back("ball " + c.ball + ": bought for " + std::to_string(c.price) + " coins");
        break;
      case game::ShownChange::Kind::BallUnlocked:
        waiting_.push_back("ball " + c.ball + ": unlocked");
        break;
    }
  }
  flush();
}

void BotReport::add(std::string line) {
  waiting_.push_back(std::move(line));
  flush();
}

void BotReport::flush() {
  // Without a store there is nothing to wait for. With one, a single pending write holds back the
  // whole queue, which keeps the lines in order.
  if (waiting_.empty() || (store_ && store_->pendingCount() > 0)) return;
  for (const std::string& line : waiting_) std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  waiting_.clear();
}

void BotReport::finish() {
  flush();
  if (waiting_.empty()) return;
  // Lines still waiting after flush mean that store_ is set and has writes pending.
  std::string reason = store_ ? store_->writeFailure() : std::string();
  for (const std::string& line : waiting_)
    std::printf("%s, not saved: %s\n", line.c_str(), reason.c_str());
  std::fflush(stdout);
  waiting_.clear();
}

}  // namespace app
