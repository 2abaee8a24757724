// The bot at the controls of the game's window: the windowed loop runs the
// frames at the display's pace, the bot's steps go around each of them
// (WindowedLoopOptions::beforeFrame and afterFrame), and its taps travel as
// touches through the window's own input (runtime/loop/synthetic_touch.h),
// so the InputMapper decodes them as it does a player's finger.
#pragma once

#include "game/autoplay/autoplay_run.h"
#include "runtime/loop/windowed_loop.h"

namespace app {

// Where the bot's taps go in a window (AutoplayOptions::pointer).
game::PointerRoute windowTouches();

// Runs the window's loop (its own frame cap left off: the runner's decides)
// until the bot's steps say stop or the window is closed; the loop's exit
// code (1 when no window or no OpenGL ES context could be made).
int runBotInWindow(rt::World& world, rt::WindowedLoopOptions loop,
                   const game::AutoplayFrameSteps& steps);

}  // namespace app
