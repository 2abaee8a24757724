// Game time of a World. The game frame runs at a fixed 60 Hz; game time is
// scaled by timeScale and counts from launch (a scene reload does not reset it).
#pragma once

#include <cstdint>

namespace rt {

struct Time {
  static constexpr float kFrameSeconds = 1.0f / 60.0f;
  static constexpr float kDefaultFixedStep = 0.02f;
  // At most this many physics steps run in one frame; the rest of the
  // accumulated time is dropped so a slow frame cannot snowball.
  static constexpr int kMaxStepsPerFrame = 8;

  double time = 0;            // scaled game seconds since launch, at this frame
  float deltaTime = 0;        // scaled seconds of this frame
  double unscaledTime = 0;    // real game seconds since launch
  float unscaledDeltaTime = 0;
  float timeScale = 1.0f;     // 0.2 is slow motion; never negative
  float fixedDeltaTime = kDefaultFixedStep;  // the physics step, settable at run time
  double fixedAccumulator = 0;
  int64_t frameCount = 0;     // frames begun since launch
  int64_t physicsStepCount = 0;
};

}  // namespace rt
