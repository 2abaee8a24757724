// Forecast of one jump: if the bot taps for the coming frame, does the ball's
// small rising probe get past the ring above without touching one of its
// walls or a spike on the way?
//
// The forecast replays what the frame does, from the world's own state: the
// physics steps each frame will run (from the time accumulator), the jump's
// velocity and gravity integrated as the physics engine integrates them, the
// probe's centre turning with the ball's spin about x, the ring's turn per
// frame (Rotator::rotateSpeed, once its abc latch is set or would be set),
// and every spike arm turning with its root. Nothing is changed in the world.
#pragma once

#include <limits>
#include <vector>

#include "runtime/math/math.h"

namespace rt {
class World;
class SceneObject;
}  // namespace rt

namespace game {

class BallController;

// One wall piece of a ring, in the ring root's own space: the angles (from +z
// toward +x, as annulus sectors are measured) the piece covers, with
// toDegrees > fromDegrees (toDegrees may pass 360), and its radial and
// vertical extent.
struct WallArc {
  float fromDegrees = 0, toDegrees = 0;
  float innerRadius = 0, outerRadius = 0;
  float bottom = 0, top = 0;
};

// The deadly walls (children tagged "outer") of a ring root, measured from
// their collider meshes (or their drawn meshes where a piece has no collider).
std::vector<WallArc> wallArcsOf(const rt::SceneObject& ring);

// Signed angular distance (degrees) from `degrees` to the arc: the shorter
// way to it from outside, and minus the depth to its nearer edge inside.
float degreesFromArc(const WallArc& arc, float degrees);

// How much room the forecast wants between the probe and what could kill it.
struct ForecastMargins {
  float wallMetres = 0.03f;   // added to the probe's radius against walls
  float wallDegrees = 2.0f;   // and this much angle on each side of a wall
  float spikeMetres = 0.06f;  // added to the probe's and the spike's radii
  float passMetres = 0.02f;   // the ball's centre above the platform when it counts
};

// How the pass through the ring above will go (see JumpForecast::passCounts).
enum class PassVerdict {
  Counts,     // the probe leaves the trigger with the centre above the platform
  Early,      // it leaves while the centre is still below: counted late
  Skipped,    // over it between two contact samples: only the test along the
              // step's way sees it, and the bot does not count on that
  Uncertain,  // a contact sample lies too near an edge to call
  Unknown,    // no ring above, or the forecast stopped before the pass
};

struct JumpForecast {
  // The start is known: no physics step before the jump, or the ball flies
  // free through those steps (no contact can change its motion).
  bool exact = false;
  // Exact, the pass counts, and neither a wall nor a spike within the
  // margins on the way.
  bool safe = false;
  // There is an unpassed ring above the ball (the walls checked are its).
  bool ringAbove = false;
  // The pass through that ring counts as the probe leaves the platform's
  // trigger. BallController counts a pass there when the ball's centre is
  // above the platform; the probe sits above the centre and turns with the
  // ball, so a probe that leaves early, while the centre is still below, is
  // counted only later, once the ball's centre has risen clear above the
  // platform: the ball flies on that much higher before it stops. The bot
  // keeps to jumps that count on the way through.
  bool passCounts = false;
  PassVerdict pass = PassVerdict::Unknown;
  // The smallest angle left between the probe's edge and a wall while the
  // probe is level with the walls; below zero it runs into one by that much
  // (infinite when no wall comes near).
  float wallClearanceDegrees = std::numeric_limits<float>::infinity();
  // The smallest gap (metres) between the probe's and a spike's surfaces.
  float spikeClearance = std::numeric_limits<float>::infinity();
  // Frames from the tap until the probe is clear above the ring's walls.
  int framesToClear = 0;
};

// The forecast for a tap in the coming frame. The ball must be alive and at
// rest size (not mid-jump); otherwise the forecast is neither exact nor safe.
JumpForecast forecastJump(rt::World& world, const BallController& ball,
                          const ForecastMargins& margins = {});

}  // namespace game
