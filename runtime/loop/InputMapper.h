// InputMapper: SDL events to the World's Input.
//
// The primary pointer is the first finger down, or the left mouse button
// (mouse events SDL synthesises from touches are ignored, so one touch is one
// press). Positions are window pixels (the drawable's pixels on high-DPI
// screens) with the origin at the bottom left. Escape and the Android back
// key count as the back key, on release.
//
// Edges (went down, released) stay set until World::frame() has consumed
// them, so a tap that lands between two game frames is never lost, and a
// press and release within one frame are both seen.
#pragma once

#include <SDL2/SDL.h>

#include "runtime/scene/Input.h"

namespace rt {

class InputMapper {
 public:
  // Window size in SDL's coordinates and the drawable's size in pixels (they
  // differ on high-DPI screens).
  void setWindowSize(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight);

  // Applies one event; returns true when it was input.
  bool handle(const SDL_Event& event, Input& input);
  // The pointer is let go without a release (focus lost mid-press): counts as
  // a release, so nothing stays held.
  void cancelPointer(Input& input);

 private:
  Vec2 fromWindow(float x, float y) const;
  Vec2 fromTouch(float nx, float ny) const;
  void press(Input& input, Vec2 at);
  void release(Input& input, Vec2 at);

  int windowWidth_ = 1, windowHeight_ = 1;
  int pixelWidth_ = 1, pixelHeight_ = 1;
  bool fingerDown_ = false;
  SDL_FingerID finger_ = 0;
  bool mouseDown_ = false;
};

}  // namespace rt
