// EffectsSystem: steps every trail and particle system once per frame, after
// the updates, delayed calls and routines (so they follow where the game moved
// things this frame), with game time. Made by the first trail or particle
// system of a World; it runs the same with or without a renderer.
#pragma once

#include <cstdint>

#include "runtime/scene/World.h"

namespace rt {

class EffectsSystem : public WorldSystem {
 public:
  explicit EffectsSystem(World& world) : world_(world) {}
  void afterUpdate() override;
  // Creation order of particle systems, for their seeds.
  uint64_t nextParticleSerial() { return ++particleSerial_; }

 private:
  World& world_;
  uint64_t particleSerial_ = 0;
};

}  // namespace rt
