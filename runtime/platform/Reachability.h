// Reachability: whether this machine has a network connection that could
// reach the internet, read from its network interfaces: any interface that is
// up and running, not the loopback, with an IPv4 or IPv6 address that is not
// link-local. The answer is cached and asked again at most once a second, so
// the game may ask every frame. An override (--offline, a test) replaces the
// real answer.
#pragma once

#include <functional>
#include <optional>

#include "runtime/platform/services.h"

namespace rt {

class Reachability final : public NetworkStatus {
 public:
  using Probe = std::function<bool()>;
  using Clock = std::function<double()>;  // seconds, monotonic
  static constexpr double kRefreshSeconds = 1.0;

  // The machine's interfaces and a steady clock, unless given others (tests).
  explicit Reachability(Probe probe = {}, Clock clock = {});

  bool isReachable() const override;

  // Forces the answer (true or false) until cleared with nullopt.
  void setOverride(std::optional<bool> reachable) { override_ = reachable; }
  std::optional<bool> overrideValue() const { return override_; }

  // The interfaces' state right now (getifaddrs; in the browser, whether it
  // believes it is online); false when it cannot be read.
  static bool probeInterfaces();

 private:
  Probe probe_;
  Clock clock_;
  std::optional<bool> override_;
  mutable bool cached_ = false;
  mutable double checkedAt_ = 0;
  mutable bool checked_ = false;
};

}  // namespace rt
