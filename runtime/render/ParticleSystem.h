// ParticleSystem: bursts and continuous emission of small round sprites.
//
// Simulated once per frame after the updates (by EffectsSystem), with game
// time, with or without a renderer, so game logic sees the same particles in a
// window and headless. Every random draw comes from the system's own
// generator, seeded at play() from settings.seed, or (seed 0) from the World's
// seed and the system's creation order: the World's own sequence is never
// consumed, so adding an effect does not change the game's draws.
//
// A cycle lasts settings.duration; bursts fire when the cycle's clock passes
// their time; rateOverTime emits continuously. Looping systems start a new
// cycle at the end of each one; others stop emitting and stop playing once
// their last particle has died.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/math/math.h"
#include "runtime/render/Material.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/Random.h"

namespace rt {

enum class EmitterShape {
  Sphere,  // from a ball of `radius`, moving outwards
  Ring,    // from a circle of `radius` around the emitter's up (y) axis, moving outwards
  Cone,    // from a disc of `radius`, moving along the emitter's up axis within coneAngle
};

enum class SimulationSpace { World, Local };

struct ParticleBurst {
  float time = 0;  // seconds into the cycle
  int count = 10;
};

struct ParticleSettings {
  float duration = 1.0f;
  bool looping = false;
  bool playOnAwake = false;
  float lifetimeMin = 0.5f, lifetimeMax = 0.8f;  // seconds
  float speedMin = 2.0f, speedMax = 4.0f;        // metres per second
  float sizeMin = 0.08f, sizeMax = 0.14f;        // diameter, metres
  float sizeAtEnd = 0.3f;                        // size multiplier at the end of life
  Color colorStart = Color::white();
  Color colorEnd = Color::white().withAlpha(0);
  float gravity = 0;  // multiples of 9.81 m/s^2, downwards
  float drag = 0;     // velocity lost per second, as a fraction
  EmitterShape shape = EmitterShape::Sphere;
  float radius = 0.1f;
  float coneAngle = 25.0f;  // degrees from the axis
  float rateOverTime = 0;   // particles per second
  std::vector<ParticleBurst> bursts{ParticleBurst{}};
  int maxParticles = 500;
  SimulationSpace space = SimulationSpace::World;
  uint64_t seed = 0;  // 0: derived from the World's seed (see above)
};

struct Particle {
  Vec3 position;  // world space, or local to the emitter in Local space
  Vec3 velocity;
  float age = 0;
  float lifetime = 1;
  float size = 0.1f;
  // Where it stands in its life, 0 at birth and 1 at death.
  float lifeFraction() const { return lifetime > 0 ? age / lifetime : 1.0f; }
};

class ParticleSystem : public Component {
 public:
  ParticleSettings settings;
  // Optional: tints the particles and sets the blend (Additive when none).
  MaterialPtr material;

  // Starts a new cycle (live particles stay). Restarting a playing system
  // begins its cycle again.
  void play();
  // Stops emitting; live particles fade out as usual unless `clear`.
  void stop(bool clear = false);
  void clear() { particles_.clear(); }
  // Emits `count` particles at once, playing or not.
  void emit(int count);

  // Emitting, or particles still alive.
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return emitting_; }
  size_t particleCount() const { return particles_.size(); }
  const std::vector<Particle>& particles() const { return particles_; }
  // The colour and size of a particle now.
  Color colorOf(const Particle& p) const;
  float sizeOf(const Particle& p) const;
  // Local particles are placed through the emitter's transform.
  bool worldSpace() const { return settings.space == SimulationSpace::World; }

  // One simulation step of `dt` game seconds (EffectsSystem calls it).
  void simulate(float dt);

 protected:
  void onAttached() override;
  void onActiveChanged(bool activeInHierarchy) override;

 private:
  void emitOne();
  void reseed();

  std::vector<Particle> particles_;
  Random random_;
  uint64_t serial_ = 0;  // creation order among particle systems of the World
  uint64_t playCount_ = 0;
  float cycleTime_ = 0;
  float rateAccumulator_ = 0;
  bool playing_ = false;
  bool emitting_ = false;
  bool awakePlayed_ = false;
};

}  // namespace rt
