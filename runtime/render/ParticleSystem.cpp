/*
 * Keeps a list of live particles and advances it one step at a time. play() seeds the generator
 * and resets the cycle's clock; each simulate() then moves and ages the particles, removes the
 * dead, and only afterwards emits new ones, which therefore start at age 0. Bursts, continuous
 * rate and direct calls all go through emit(), which enforces the particle limit.
 */
#include "runtime/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "runtime/render/EffectsSystem.h"
#include "runtime/scene/SceneObject.h"
#include "runtime/scene/World.h"

namespace rt {

namespace {

uint64_t splitMix(uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

// A uniformly spread unit vector.
Vec3 randomDirection(Random& r) {
  // Equal slices of a sphere's height have equal area, so a uniform height and a uniform angle
  // spread directions evenly, without crowding at the poles.
  float z = r.floatRange(-1, 1);
  float a = r.floatRange(0, 2 * kPi);
  float s = std::sqrt(std::max(0.0f, 1 - z * z));
  return {s * std::cos(a), z, s * std::sin(a)};
}

// An empty or reversed range yields lo without consuming a random number.
float drawRange(Random& r, float lo, float hi) { return hi > lo ? r.floatRange(lo, hi) : lo; }

}  // namespace

void ParticleSystem::onAttached() { serial_ = world().system<EffectsSystem>().nextParticleSerial(); }

void ParticleSystem::onActiveChanged(bool activeInHierarchy) {
  if (!activeInHierarchy) {
    stop(true);
    awakePlayed_ = false;
  }
}

void ParticleSystem::reseed() {
  uint64_t seed = settings.seed;
  // The play count makes each replay differ, while a nonzero settings.seed repeats the same
  // sequence at every play().
  if (seed == 0) seed = splitMix(world().random().seed() ^ splitMix(serial_ * 1000003ULL + playCount_));
  random_.setSeed(seed);
  ++playCount_;
}

void ParticleSystem::play() {
  reseed();
  // Set here too, so that an explicit play() before the first step is not restarted by
  // playOnAwake.
  awakePlayed_ = true;
  playing_ = true;
  emitting_ = true;
  cycleTime_ = 0;
  rateAccumulator_ = 0;
  for (const ParticleBurst& b : settings.bursts)
    if (b.time <= 0) emit(b.count);
}

void ParticleSystem::stop(bool clearParticles) {
  emitting_ = false;
  if (clearParticles) particles_.clear();
  playing_ = !particles_.empty();
}

void ParticleSystem::emit(int count) {
  // A negative maxParticles counts as 0; cast directly to size_t it would become a huge limit.
  for (int i = 0; i < count && particles_.size() < size_t(std::max(0, settings.maxParticles)); ++i)
    emitOne();
  if (!particles_.empty()) playing_ = true;
}

void ParticleSystem::emitOne() {
  const ParticleSettings& s = settings;
  Vec3 pos, dir;
  switch (s.shape) {
    case EmitterShape::Sphere: {
      dir = randomDirection(random_);
      // The cube root fills the ball evenly by volume: a draw of 0.125 lands at half the radius.
      // The cone's disc uses a square root for the same reason.
      pos = dir * (s.radius * std::cbrt(random_.value01()));
      break;
    }
    case EmitterShape::Ring: {
      float a = random_.floatRange(0, 2 * kPi);
      dir = {std::cos(a), 0, std::sin(a)};
      pos = dir * s.radius;
      break;
    }
    case EmitterShape::Cone: {
      float a = random_.floatRange(0, 2 * kPi);
      float r = s.radius * std::sqrt(random_.value01());
      pos = {r * std::cos(a), 0, r * std::sin(a)};
      // Uniform over the spherical cap within coneAngle of the axis.
      float cosMax = std::cos(std::clamp(s.coneAngle, 0.0f, 180.0f) * kDegToRad);
      float c = random_.floatRange(cosMax, 1);
      float sn = std::sqrt(std::max(0.0f, 1 - c * c));
      float b = random_.floatRange(0, 2 * kPi);
      dir = {sn * std::cos(b), c, sn * std::sin(b)};
      break;
    }
  }
  Particle p;
  p.lifetime = std::max(1e-3f, drawRange(random_, s.lifetimeMin, s.lifetimeMax));
  p.size = drawRange(random_, s.sizeMin, s.sizeMax);
  Vec3 vel = dir * drawRange(random_, s.speedMin, s.speedMax);
  if (worldSpace()) {
    p.position = transform().localToWorld().transformPoint(pos);
    // Only the rotation is applied, so the emitter's scale moves the starting point but does not
    // change the speed.
    p.velocity = transform().rotation() * vel;
  } else {
    p.position = pos;
    p.velocity = vel;
  }
  particles_.push_back(p);
}

void ParticleSystem::simulate(float dt) {
  if (settings.playOnAwake && !awakePlayed_) play();
  if (dt < 0 || !std::isfinite(dt)) dt = 0;

  // Move the living and drop the dead (order kept: it is deterministic anyway,
  // and back-to-front drawing looks steadier that way).
  Vec3 gravity{0, -9.81f * settings.gravity, 0};
  if (!worldSpace()) gravity = transform().rotation().inverse() * gravity;
  // Drag 2 with dt 0.1 keeps 0.8 of the velocity. The floor at 0 stops a long step from reversing
  // the motion.
  float damping = settings.drag > 0 ? std::max(0.0f, 1 - settings.drag * dt) : 1.0f;
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity = (p.velocity + gravity * dt) * damping;
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

  if (emitting_ && dt > 0) {
    float duration = std::max(1e-3f, settings.duration);
    float from = cycleTime_;
    float to = cycleTime_ + dt;
    // The interval excludes its start, so bursts at time 0, already fired by play(), do not fire
    // twice.
    for (const ParticleBurst& b : settings.bursts)
      if (b.time > from && b.time <= to && b.time < duration) emit(b.count);
    if (settings.rateOverTime > 0) {
      // The fraction left over is carried on: 30 per second at dt 1/60 adds 0.5 a step, one
      // particle every second step.
      rateAccumulator_ += settings.rateOverTime * dt;
      int n = int(rateAccumulator_);
      rateAccumulator_ -= float(n);
      emit(n);
    }
    cycleTime_ = to;
    if (cycleTime_ >= duration) {
      if (settings.looping) {
        // The overshoot carries into the new cycle, and bursts it has already passed fire now.
        // With duration 1, a step from 0.95 to 1.05 leaves the clock at 0.05 and fires a burst set
        // at 0.
        cycleTime_ = std::fmod(cycleTime_, duration);
        for (const ParticleBurst& b : settings.bursts)
          if (b.time <= cycleTime_) emit(b.count);
      } else {
        emitting_ = false;
      }
    }
  }
  playing_ = emitting_ || !particles_.empty();
}

Color ParticleSystem::colorOf(const Particle& p) const {
  return Color::lerp(settings.colorStart, settings.colorEnd, clamp01(p.lifeFraction()));
}

// With sizeAtEnd 0.3, a particle of size 0.1 measures 0.065 halfway through its life.
float ParticleSystem::sizeOf(const Particle& p) const {
  return p.size * lerp(1.0f, settings.sizeAtEnd, clamp01(p.lifeFraction()));
}

}  // namespace rt
