/*
 * Answers whether the network is reachable: the override wins, otherwise a cached probe result is
 * returned and renewed once it is stale.
 */
#include "runtime/platform/Reachability.h"

#include <chrono>
#include <cstring>

namespace rt {

namespace {

double steadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

Reachability::Reachability(Probe probe, Clock clock)
    : probe_(probe ? std::move(probe) : Probe(&Reachability::probeInterfaces)),
      clock_(clock ? std::move(clock) : Clock(&steadySeconds)) {}

bool Reachability::isReachable() const {
  if (override_) return *override_;
  double now = clock_();
  // A clock that steps back also forces a probe, so a checkedAt_ in the future cannot pin the old
  // answer.
  if (!checked_ || now - checkedAt_ >= kRefreshSeconds || now < checkedAt_) {
    cached_ = probe_();
    checkedAt_ = now;
    checked_ = true;
  }
  return cached_;
}

}  // namespace rt
