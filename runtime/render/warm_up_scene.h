// The renderer's warm-up scene: one of every kind of piece GlRenderer draws,
// each program in each state a real frame uses it in (scene meshes of the
// three lighting programs opaque, blended and additive; both kinds of
// effects; every kind of interface piece, blended and not, over enough
// opaque interface to draw the occluders; models under a canvas; the text
// of printable ASCII). A software rasteriser builds a shader variant for
// each program and state at its first draw, so drawing this scene once
// before the game needs it takes that cost out of the game's first frames.
//
// Each piece is a step of its own (one root object each, a shader variant or
// two to make) so a warm-up can draw them one at a time in idle moments;
// every step also draws the camera's background.
#pragma once

#include <cstddef>
#include <vector>

namespace rt {

class SceneObject;
class World;

struct WarmUpScene {
  std::vector<SceneObject*> steps;  // activate one at a time
};

// Fills an empty world (its screen should be a few pixels wide: the canvas
// then scales every piece, and every scissored clear, down to that corner).
WarmUpScene buildWarmUpScene(World& world);
// Activates step `step` alone (none past the last step).
void showWarmUpStep(WarmUpScene& scene, size_t step);

}  // namespace rt
