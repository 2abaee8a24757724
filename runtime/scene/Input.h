// What the player did since the last frame, as the main loop saw it. The
// primary pointer is a touch or the left mouse button; positions are window
// pixels with the origin at the bottom left.
#pragma once

#include "runtime/math/math.h"

namespace rt {

struct Input {
  bool pointerWentDown = false;  // pressed during this frame
  bool pointerReleased = false;  // released during this frame
  bool pointerHeld = false;      // down at the end of this frame
  Vec2 pointerPosition;          // latest position, window pixels
  Vec2 pointerDownPosition;      // where the press began
  bool backReleased = false;     // back key (Escape) released this frame

  // Clears the per-frame edges; held state and positions stay.
  void beginFrame() {
    pointerWentDown = false;
    pointerReleased = false;
    backReleased = false;
  }
};

// The window (or the offscreen target when headless), in pixels.
struct Screen {
  int width = 1080;
  int height = 1920;
  bool keepAwake = false;  // never dim or sleep while the game runs
};

}  // namespace rt
