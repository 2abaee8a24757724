// The play scene's measures (metres; the tower axis is the y axis, the camera
// looks along +z). The rings' spacing and first height are the tower plan's
// (game/core/tower_plan.h); everything here is chosen around them.
//
// Why these sizes work with the ball's physics (mass 1.25, bounce impulse
// 4.75, jump speed 11): a bounce lifts the ball about 0.74 m, so from a
// platform top it never reaches the walls of the ring 1.8 above (their
// undersides stand 1.62 higher) nor the spikes hanging under that ring
// (their triggers reach down to 0.42 below it); a jump rises about
// 6 m, well past the next ring.
#pragma once

#include "runtime/math/math.h"

namespace game {

// The line the ball moves on.
inline constexpr float kBallLineX = 0.0f;
inline constexpr float kBallLineZ = -1.2f;
// Its angle about the tower axis (degrees from +z toward +x, as annulus
// sectors are measured).
inline constexpr float kBallLineDegrees = 180.0f;

// ---- rings ----
inline constexpr int kRingSectors = 12;
inline constexpr float kSectorDegrees = 360.0f / kRingSectors;
inline constexpr float kPlatformInnerRadius = 0.5f;
inline constexpr float kPlatformOuterRadius = 1.95f;
inline constexpr float kPlatformThickness = 0.2f;  // centred on the ring's height
// Walls cover the platform's whole height and stand a little proud of it.
inline constexpr float kWallInnerRadius = 0.48f;
inline constexpr float kWallOuterRadius = 2.02f;
inline constexpr float kWallHeight = 0.36f;

// ---- spikes (relative to the ring they hang under) ----
// Spiked rollers reach out from the pole under the platform, across the
// ball's line and past the ring's edge (so they show from any side).
inline constexpr float kSpikeHeight = -0.32f;  // the rollers' axis
inline constexpr float kSpikeInnerRadius = 0.6f;
inline constexpr float kSpikeOuterRadius = 2.25f;
inline constexpr float kSpikeTipRadius = 0.13f;     // the spikes' tips, from the axis
inline constexpr float kSpikeTriggerRadius = 0.1f;  // the touching part, a cylinder
inline constexpr int kSpikeArms = 3;

// ---- the pole and the base platform ----
inline constexpr float kPoleRadius = 0.42f;
inline constexpr float kPoleBottom = -6.5f;
inline constexpr float kPoleTop = 125.0f;  // above the 61st ring of the longest level
inline constexpr float kBaseRadius = 2.1f;
inline constexpr float kBaseThickness = 0.3f;
inline constexpr float kBaseTopY = -4.85f;

// ---- the ball ----
inline constexpr float kBallScale = 0.45f;
inline constexpr float kBallMass = 1.25f;
inline constexpr float kBallColliderRadius = 0.4f;  // object units
inline constexpr float kBallColliderCenterY = -0.1f;
inline constexpr float kBallBodyRadius = 0.42f;  // the visible sphere, object units
// Resting on the base platform: the collider's lowest point on its top.
inline constexpr float kBallStartY =
    kBaseTopY + (kBallColliderRadius - kBallColliderCenterY) * kBallScale;

// ---- the coin counter (the HUD's, and the copies on screens that hide it) ----
// Anchored at the top right; its pivot sits on the coin icon, where flying
// coins home in. The amount, right-aligned, ends a gap before the icon so
// four digits stay clear of it.
inline constexpr float kCoinCounterWidth = 250;
inline constexpr float kCoinCounterHeight = 84;
inline constexpr float kCoinIconSize = 70;
inline constexpr float kCoinPivotX =
    (kCoinCounterWidth - kCoinCounterHeight * 0.5f) / kCoinCounterWidth;
inline constexpr rt::Vec2 kCoinCounterAt{-36 - kCoinCounterHeight * 0.5f, -80};
inline constexpr float kCoinAmountLeft = 18;
inline constexpr float kCoinAmountWidth =
    kCoinCounterWidth * kCoinPivotX - kCoinIconSize * 0.5f - 14 - kCoinAmountLeft;

// ---- the camera (cameraFollow eases toward the ball's position - offset) ----
inline constexpr rt::Vec3 kCameraOffset{0, -3.0f, 10.2f};
inline constexpr float kCameraPitchDegrees = 5.5f;  // looking slightly down
inline constexpr float kCameraFieldOfView = 50.0f;

}  // namespace game
