// Particle presets of the play scene, chosen once: the ring-pass burst, the
// ball's sparkles, the end-of-level flash and confetti.
//
// Effects that an object's activation should start play on awake (the
// particle system starts at its first simulation while active), so the game
// only has to switch their object on.
#pragma once

#include "runtime/math/math.h"
#include "runtime/render/Material.h"
#include "runtime/render/ParticleSystem.h"

namespace game {

// Particles in the colours of their settings, alpha-blended: they stay
// visible over the light backgrounds (additive light would wash out there).
rt::MaterialPtr particleMaterial();
// Additive glow for the flash and the ball's glowing bits.
rt::MaterialPtr glowParticleMaterial();

// The pass burst: a flat ring of small particles flying out from the ball's
// line around the tower (the game tints it with the theme material).
rt::ParticleSettings passBurstRing();
// A few sparks that rise from the passed platform.
rt::ParticleSettings passBurstSparks();

// The ball's own subtle looping sparkle, in its trail colour.
rt::ParticleSettings ballMotes(rt::Color color);
// The short sparkle when the aura goes out.
rt::ParticleSettings auraEndSparkle(rt::Color color);

// "FinalEffect": a burst of gold and white sparkles around the ball.
rt::ParticleSettings finalSparkles();
rt::ParticleSettings finalRing();

// The camera's level-complete flash: large soft white puffs filling the view,
// gone in a fraction of a second, and a shower of white glitter.
rt::ParticleSettings flashPuffs();
rt::ParticleSettings flashGlitter();
// The final landing: confetti of one colour (several emitters make the mix).
rt::ParticleSettings confetti(rt::Color color, uint64_t seed);

}  // namespace game
