// Touches a program makes on the game's window (the bot in a windowed run).
// Each press or release goes onto SDL's event queue as a touch event of a
// device of its own; the SDL backend hands it to the frame driver as it does
// a player's finger (see WindowedLoopOptions::beforeFrame), so the game gets
// exactly what a touch screen would give it. Main loop only, with the
// window open (implemented in sdl_backend.cpp).
#pragma once

#include <string>

#include "runtime/math/math.h"
#include "runtime/scene/Input.h"

namespace rt {

// A finger down (`down`) or lifted at `at`: pixels of `screen` (the window's
// drawable) from its bottom left, as Input's positions are; points outside
// are taken to its edge. False, with SDL's reason in *error if given, when
// the queue refused the event.
bool pushTouch(Vec2 at, bool down, const Screen& screen, std::string* error = nullptr);

}  // namespace rt
