/*
 * Collects callers in waiting_ and answers them together from one task on the PlatformQueue;
 * starting_ marks that task as pending, so later calls join it.
 */
#include "runtime/platform/SocialNetwork.h"

#include <algorithm>
#include <cmath>

#include "runtime/platform/PlatformQueue.h"
#include "runtime/scene/World.h"

namespace rt {

SocialNetwork::SocialNetwork(World& world) : world_(world), queue_(world.system<PlatformQueue>()) {}

SocialNetwork::~SocialNetwork() {
  // The posted task holds `this`, so it must be cancelled; the lookup allows for a queue that is
  // already gone.
  if (PlatformQueue* q = world_.findSystem<PlatformQueue>()) q->cancelOwner(this);
}

void SocialNetwork::setLatency(float seconds) {
  latency_ = std::isfinite(seconds) && seconds > 0 ? std::min(seconds, 60.0f) : 0;
}

void SocialNetwork::initialize(std::function<void()> done) {
  if (done) waiting_.push_back(std::move(done));
  if (starting_) return;
  starting_ = true;
  queue_.post(this, initialized_ ? 0 : latency_, [this] {
    starting_ = false;
    if (!initialized_) world_.log().info("social: started");
    initialized_ = true;
    // Moved out first, because a callback may call initialize() and add to waiting_.
    auto calls = std::move(waiting_);
    waiting_.clear();
    for (auto& fn : calls)
      if (fn) fn();
  });
}

void SocialNetwork::activateApp() {
  ++activations_;
  world_.log().info(initialized_ ? "social: app activated"
                                 : "social: app activated before the SDK started");
}

}  // namespace rt
