/*
 * Fills in particle settings for the play scene and creates the two unlit materials particles are
 * drawn with. The one-shot presets start from burst() and then set shape, speed, life, size and
 * colour; ballMotes alone loops and sets its timing itself. Settings are returned by value, so a
 * caller can adjust its copy, while the materials are shared. In each one-shot preset the longest
 * lifetime fits within the duration; keep that when tuning either number.
 */
#include "game/scene/effects.h"

#include "game/scene/play_layout.h"

namespace game {

namespace {

using rt::Color;
using rt::EmitterShape;
using rt::ParticleSettings;

// Common start of the one-shot presets: a single burst entry, no looping, and playback on awake.
// Fields not set here or by the preset keep the ParticleSettings defaults.
ParticleSettings burst(int count, float duration = 1.0f) {
  ParticleSettings s;
  s.duration = duration;
  s.looping = false;
  s.playOnAwake = true;
  s.bursts = {rt::ParticleBurst{0, count}};
  return s;
}

}  // namespace

// Created on the first call and shared from then on, so changing the returned material affects
// everything that uses it.
rt::MaterialPtr particleMaterial() {
  static const rt::MaterialPtr m = [] {
    auto mat = rt::Material::create("particles", Color::white());
    mat->blend = rt::BlendMode::Transparent;
    mat->unlit = true;
    return mat;
  }();
  return m;
}

// Same lazy, shared creation as particleMaterial(), but with additive blending.
rt::MaterialPtr glowParticleMaterial() {
  static const rt::MaterialPtr m = [] {
    auto mat = rt::Material::create("particles_glow", Color::white());
    mat->blend = rt::BlendMode::Additive;
    mat->unlit = true;
    return mat;
  }();
  return m;
}

ParticleSettings passBurstRing() {
  ParticleSettings s = burst(48, 0.6f);
  s.shape = EmitterShape::Ring;
  // kBallLineZ is -1.2, so the sign is flipped to get a positive radius of 1.2.
  s.radius = -kBallLineZ;  // starts on the ball's circle
  s.speedMin = 1.6f;
  s.speedMax = 2.6f;
  s.lifetimeMin = 0.35f;
  s.lifetimeMax = 0.6f;
  s.sizeMin = 0.07f;
  s.sizeMax = 0.12f;
  s.sizeAtEnd = 0.2f;
  s.drag = 2.5f;
  s.colorStart = Color::white();
  s.colorEnd = Color::white().withAlpha(0);
  // World space leaves the particles where they were emitted even if the emitter moves on.
  s.space = rt::SimulationSpace::World;
  return s;
}

ParticleSettings passBurstSparks() {
  ParticleSettings s = burst(14, 0.6f);
  s.shape = EmitterShape::Cone;
  s.radius = 0.25f;
  s.coneAngle = 35;
  s.speedMin = 1.5f;
  s.speedMax = 3.0f;
  s.lifetimeMin = 0.3f;
  s.lifetimeMax = 0.55f;
  s.sizeMin = 0.05f;
  s.sizeMax = 0.09f;
  s.sizeAtEnd = 0.1f;
  s.gravity = 0.4f;
  s.colorStart = Color::white();
  s.colorEnd = Color::white().withAlpha(0);
  return s;
}

ParticleSettings ballMotes(Color color) {
  ParticleSettings s;
  s.duration = 1.0f;
  s.looping = true;
  s.playOnAwake = true;
  // Drops any default burst so that only the steady rate emits.
  s.bursts.clear();
  // At 7 per second and at most 0.7 s of life, only about five motes are alive at once, far below
  // the cap of 40.
  s.rateOverTime = 7;
  s.shape = EmitterShape::Sphere;
  s.radius = 0.2f;
  s.speedMin = 0.05f;
  s.speedMax = 0.25f;
  s.lifetimeMin = 0.4f;
  s.lifetimeMax = 0.7f;
  s.sizeMin = 0.03f;
  s.sizeMax = 0.06f;
  s.sizeAtEnd = 0.2f;
  s.colorStart = color.withAlpha(0.9f);
  s.colorEnd = Color::white().withAlpha(0);
  s.maxParticles = 40;
  return s;
}

ParticleSettings auraEndSparkle(Color color) {
  ParticleSettings s = burst(26, 0.8f);
  s.shape = EmitterShape::Sphere;
  s.radius = 0.25f;
  s.speedMin = 1.2f;
  s.speedMax = 2.4f;
  s.lifetimeMin = 0.3f;
  s.lifetimeMax = 0.6f;
  s.sizeMin = 0.04f;
  s.sizeMax = 0.08f;
  s.sizeAtEnd = 0.1f;
  s.drag = 2.0f;
  // Starts 40% of the way to white and fades out in the pure colour.
  s.colorStart = Color::lerp(color, Color::white(), 0.4f);
  s.colorEnd = color.withAlpha(0);
  return s;
}

ParticleSettings finalSparkles() {
  ParticleSettings s = burst(60, 1.2f);
  s.shape = EmitterShape::Sphere;
  s.radius = 0.3f;
  s.speedMin = 1.5f;
  s.speedMax = 4.0f;
  s.lifetimeMin = 0.5f;
  s.lifetimeMax = 1.0f;
  s.sizeMin = 0.06f;
  s.sizeMax = 0.12f;
  s.sizeAtEnd = 0.15f;
  s.drag = 1.5f;
  s.colorStart = Color::rgb(0xFFE27A);
  s.colorEnd = Color::white().withAlpha(0);
  return s;
}

ParticleSettings finalRing() {
  ParticleSettings s = burst(40, 0.8f);
  s.shape = EmitterShape::Ring;
  s.radius = 0.3f;
  s.speedMin = 3.0f;
  s.speedMax = 4.5f;
  s.lifetimeMin = 0.35f;
  s.lifetimeMax = 0.55f;
  s.sizeMin = 0.07f;
  s.sizeMax = 0.1f;
  s.sizeAtEnd = 0.3f;
  s.drag = 3.0f;
  s.colorStart = Color::white();
  // The second argument is the alpha: the ring fades to transparent gold rather than transparent
  // white.
  s.colorEnd = Color::rgb(0xFFE27A, 0);
  return s;
}

ParticleSettings flashPuffs() {
  ParticleSettings s = burst(7, 0.6f);
  s.shape = EmitterShape::Sphere;
  s.radius = 0.8f;
  s.speedMin = 0.1f;
  s.speedMax = 0.5f;
  s.lifetimeMin = 0.25f;
  s.lifetimeMax = 0.45f;
  s.sizeMin = 3.0f;
  s.sizeMax = 4.5f;
  // The one preset with a sizeAtEnd above 1.
  s.sizeAtEnd = 1.4f;
  s.colorStart = Color::white().withAlpha(0.8f);
  s.colorEnd = Color::white().withAlpha(0);
  // Local space keeps the puffs with their emitter when it moves, so they go on covering the view.
  s.space = rt::SimulationSpace::Local;
  return s;
}

ParticleSettings flashGlitter() {
  ParticleSettings s = burst(70, 1.5f);
  s.shape = EmitterShape::Sphere;
  s.radius = 1.2f;
  s.speedMin = 0.6f;
  s.speedMax = 1.8f;
  // Even the shortest-lived glitter outlasts the puffs, which are gone after 0.45 s at most.
  s.lifetimeMin = 0.7f;
  s.lifetimeMax = 1.3f;
  s.sizeMin = 0.04f;
  s.sizeMax = 0.08f;
  s.sizeAtEnd = 0.2f;
  s.gravity = 0.08f;
  s.colorStart = Color::white();
  s.colorEnd = Color::rgb(0xFFF1B0, 0);
  s.space = rt::SimulationSpace::Local;
  return s;
}

// Give each emitter its own seed, so that several colours started together do not fly in the same
// pattern.
ParticleSettings confetti(Color color, uint64_t seed) {
  ParticleSettings s = burst(36, 3.0f);
  s.shape = EmitterShape::Cone;
  s.radius = 1.0f;
  s.coneAngle = 55;
  s.speedMin = 2.0f;
  s.speedMax = 4.0f;
  s.lifetimeMin = 1.8f;
  s.lifetimeMax = 2.8f;
  s.sizeMin = 0.07f;
  s.sizeMax = 0.12f;
  s.sizeAtEnd = 0.7f;
  s.gravity = 0.3f;
  s.drag = 0.8f;
  s.colorStart = color;
  s.colorEnd = color.withAlpha(0);
  s.space = rt::SimulationSpace::Local;
  s.seed = seed;
  return s;
}

}  // namespace game
