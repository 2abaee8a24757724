/*
 * Steps trails with the absolute game time and particle systems with the frame's delta, skipping
 * particle systems that are not enabled.
 */
#include "runtime/render/EffectsSystem.h"

#include "runtime/render/ParticleSystem.h"
#include "runtime/render/TrailRenderer.h"

namespace rt {

void EffectsSystem::afterUpdate() {
  double now = world_.time().time;
  float dt = world_.time().deltaTime;
  for (TrailRenderer* t : world_.findObjectsOfType<TrailRenderer>()) t->simulate(now);
  for (ParticleSystem* p : world_.findObjectsOfType<ParticleSystem>())
    if (p->enabled()) p->simulate(dt);
}

}  // namespace rt
