/*
 * Feeds hand-built SDL events through an InputMapper and checks the pointer and back-key state it
 * writes into an Input. The fixture makes events for mouse, finger and key, and fixes the window
 * and pixel sizes that positions are scaled by. Down, release and back flags last until beginFrame
 * clears them, while the held flag and position carry on, so the tests call beginFrame wherever
 * the next check must see only new edges. The last test writes into a World's own input instead
 * and lets its frames do the clearing.
 */
#include "runtime/loop/InputMapper.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "runtime/scene/World.h"

namespace rt {
namespace {

// A 540 x 960 window drawn at 1080 x 1920 pixels (a high-DPI screen).
struct InputFixture : ::testing::Test {
  // googletest builds a new fixture for each test, so no press, finger or window size carries over
  // from one to the next.
  InputMapper mapper;
  Input input;
  void SetUp() override { mapper.setWindowSize(540, 960, 1080, 1920); }

  // A `which` of SDL_TOUCH_MOUSEID marks a click SDL made from a touch; the default 0 stands for
  // an ordinary mouse.
  static SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
  }
  static SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
  }
  // SDL gives finger positions as fractions of the window from its top left, not in window units:
  // x 0.25 is pixel 270 of 1080.
  static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  }
  static SDL_Event key(Uint32 type, SDL_Keycode sym) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    return e;
  }
};

TEST_F(InputFixture, TheLeftButtonIsThePointerInPixelsFromTheBottomLeft) {
  EXPECT_TRUE(mapper.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 900), input));
  EXPECT_TRUE(input.pointerWentDown);
  EXPECT_TRUE(input.pointerHeld);
  EXPECT_FALSE(input.pointerReleased);
  EXPECT_EQ(input.pointerPosition, (Vec2{200, 120}));  // 1920 - 900 * 2
  EXPECT_EQ(input.pointerDownPosition, (Vec2{200, 120}));

  // Dragging moves the position but leaves the place where the press began.
  mapper.handle(mouseMotion(300, 480), input);
  EXPECT_EQ(input.pointerPosition, (Vec2{600, 960}));
  EXPECT_EQ(input.pointerDownPosition, (Vec2{200, 120}));

  input.beginFrame();
  mapper.handle(mouseButton(SDL_MOUSEBUTTONUP, 300, 480), input);
  EXPECT_FALSE(input.pointerWentDown);
  EXPECT_TRUE(input.pointerReleased);
  EXPECT_FALSE(input.pointerHeld);
}

TEST_F(InputFixture, OtherButtonsAndMouseEventsMadeFromTouchesAreIgnored) {
  EXPECT_FALSE(mapper.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT), input));
  EXPECT_FALSE(mapper.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), input));
  EXPECT_FALSE(input.pointerWentDown);
  // One touch is one press, even though SDL also reports it as a mouse click.
  mapper.handle(finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f), input);
  // The copy names the same spot as the finger: 270 * 2 = 540 and 1920 - 240 * 2 = 1440. The
  // position therefore fits either event, and the release below is what tells them apart.
  mapper.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 270, 240, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), input);
  EXPECT_EQ(input.pointerPosition, (Vec2{540, 1440}));
  input.beginFrame();
  // Were this copy obeyed, the press would end while the finger is still down.
  mapper.handle(mouseButton(SDL_MOUSEBUTTONUP, 270, 240, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), input);
  EXPECT_FALSE(input.pointerReleased);
  EXPECT_TRUE(input.pointerHeld);
}

TEST_F(InputFixture, OnlyTheFirstFingerDrivesThePointer) {
  mapper.handle(finger(SDL_FINGERDOWN, 1, 0.25f, 0.5f), input);
  // Clears finger 1's own down edge, so the checks below can only be tripped by finger 2.
  input.beginFrame();
  mapper.handle(finger(SDL_FINGERDOWN, 2, 0.9f, 0.9f), input);
  mapper.handle(finger(SDL_FINGERMOTION, 2, 0.8f, 0.8f), input);
  mapper.handle(finger(SDL_FINGERUP, 2, 0.8f, 0.8f), input);
  EXPECT_FALSE(input.pointerWentDown);
  EXPECT_FALSE(input.pointerReleased);
  EXPECT_EQ(input.pointerPosition, (Vec2{270, 960}));
  // y 0 is the top of the window, which is 1920 when counted from the bottom.
  mapper.handle(finger(SDL_FINGERMOTION, 1, 0.5f, 0.0f), input);
  EXPECT_EQ(input.pointerPosition, (Vec2{540, 1920}));
  mapper.handle(finger(SDL_FINGERUP, 1, 0.5f, 0.0f), input);
  EXPECT_TRUE(input.pointerReleased);
  // The next finger down is the new pointer.
  mapper.handle(finger(SDL_FINGERDOWN, 3, 0, 1), input);
  EXPECT_TRUE(input.pointerWentDown);
  EXPECT_EQ(input.pointerPosition, (Vec2{0, 0}));
}

TEST_F(InputFixture, EscapeAndTheAndroidBackKeyAreTheBackKeyOnRelease) {
  mapper.handle(key(SDL_KEYDOWN, SDLK_ESCAPE), input);
  EXPECT_FALSE(input.backReleased);
  mapper.handle(key(SDL_KEYUP, SDLK_ESCAPE), input);
  EXPECT_TRUE(input.backReleased);
  // Without this the flag left by Escape would satisfy the next check by itself.
  input.beginFrame();
  mapper.handle(key(SDL_KEYUP, SDLK_AC_BACK), input);
  EXPECT_TRUE(input.backReleased);
  input.beginFrame();
  EXPECT_FALSE(mapper.handle(key(SDL_KEYUP, SDLK_SPACE), input));
  EXPECT_FALSE(input.backReleased);
}

TEST_F(InputFixture, LosingTheFocusMidPressCountsAsARelease) {
  mapper.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10), input);
  input.beginFrame();
  // Ends the press with no SDL event, leaving the same state as a real release.
  mapper.cancelPointer(input);
  EXPECT_TRUE(input.pointerReleased);
  EXPECT_FALSE(input.pointerHeld);
  // The button's own release, when it comes, is not a second release.
  input.beginFrame();
  mapper.handle(mouseButton(SDL_MOUSEBUTTONUP, 10, 10), input);
  EXPECT_FALSE(input.pointerReleased);
}

// Edges written between frames are seen by exactly one game frame: a quick
// tap that starts and ends before the next frame is both pressed and
// released in it, and an edge is never seen twice.
TEST_F(InputFixture, EachEdgeReachesExactlyOneGameFrame) {
  struct Seen : Behaviour {
    // Borrowed from the test, and must be set before the first frame runs update.
    std::vector<std::string>* log;
    void update() override {
      const Input& in = world().input();
      log->push_back(std::string(in.pointerWentDown ? "down" : "-") + (in.pointerReleased ? "+up" : ""));
    }
  };
  World world;
  std::vector<std::string> log;
  world.createObject("seen").addComponent<Seen>().log = &log;
  mapper.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10), world.input());
  mapper.handle(mouseButton(SDL_MOUSEBUTTONUP, 10, 10), world.input());
  // The frame clears the edges after update has seen them, so the second frame logs "-" with no
  // beginFrame call here.
  world.frame();
  world.frame();
  mapper.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10), world.input());
  world.frame();
  EXPECT_EQ(log, (std::vector<std::string>{"down+up", "-", "down"}));
  // The third press was never released, so it is still held though its down edge has been used up.
  EXPECT_TRUE(world.input().pointerHeld);
}

}  // namespace
}  // namespace rt
