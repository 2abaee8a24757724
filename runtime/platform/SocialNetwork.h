// SocialNetwork: the simulated social SDK. It starts after a short latency
// (answering on a later frame through the World's PlatformQueue) and notes
// every app activation in the debug log; nothing leaves the machine.
// Used from the main loop only; must not outlive its World.
#pragma once

#include <functional>
#include <vector>

#include "runtime/platform/services.h"

namespace rt {

class PlatformQueue;
class World;

class SocialNetwork final : public SocialSdk {
 public:
  static constexpr float kDefaultLatency = 0.2f;

  explicit SocialNetwork(World& world);
  ~SocialNetwork() override;
  SocialNetwork(const SocialNetwork&) = delete;
  SocialNetwork& operator=(const SocialNetwork&) = delete;

  // `done` runs on a later frame once started (the next frame when already up).
  void initialize(std::function<void()> done) override;
  bool isInitialized() const override { return initialized_; }
  // Counted and logged; before initialisation it is noted as too early.
  void activateApp() override;
  int activationCount() const { return activations_; }
  void setLatency(float seconds);

 private:
  World& world_;
  PlatformQueue& queue_;
  float latency_ = kDefaultLatency;
  bool initialized_ = false, starting_ = false;
  std::vector<std::function<void()>> waiting_;
  int activations_ = 0;
};

}  // namespace rt
