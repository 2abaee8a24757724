/*
 * Drives the UI with simulated pointer input and checks what gets pressed, selected and clicked.
 * The button tests press, move and release through the fixture, which steps the world, and then
 * read the click counter and the event system's selection. The hit-order table skips the input
 * side: each case builds its own overlapping objects and one raycast at the centre names the
 * winner. Positions are in canvas units and px() turns them into window pixels, which is what
 * Input and raycast() take.
 */
#include <functional>

#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/RectMask.h"
#include "runtime/ui/Text.h"
#include "ui_fixture.h"

namespace rt::test {
namespace {

// The button is centred on the 1080 x 1920 canvas and covers x 390..690, y 900..1020; the tap
// positions in the tests below are chosen against that area.
struct ButtonTest : UiFixture {
  int clicks = 0;
  Button* play = nullptr;
  void SetUp() override {
    // This override replaces the fixture's own SetUp, so it has to call it before it builds
    // anything.
    UiFixture::SetUp();
    play = &button("play", {540, 960}, {300, 120}, &clicks);
  }
};

TEST_F(ButtonTest, PressSelectsReleaseClicksOnce) {
  press({540, 960});
  EXPECT_TRUE(events().isControlSelected());
  EXPECT_EQ(events().selected(), &play->object());
  EXPECT_TRUE(play->pressed());
  frames(5);  // holding does not click
  EXPECT_EQ(clicks, 0);
  // The release is 20 and 10 units away from the press but still inside the button, so small
  // finger drift must not cancel the click.
  release({560, 970});
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(play->pressed());
  frames(5);
  EXPECT_EQ(clicks, 1) << "one release, one click";
  EXPECT_EQ(events().selected(), &play->object()) << "the selection stays until the next press";
}

TEST_F(ButtonTest, TapOnEmptySpaceClearsTheSelection) {
  tap({540, 960});
  ASSERT_TRUE(events().isControlSelected());
  tap({100, 100});
  EXPECT_FALSE(events().isControlSelected());
  EXPECT_EQ(events().selected(), nullptr);
  EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, TapWithinOneFrameClicks) {
  Input& in = world.input();
  // Down and release arrive together with the held flag already off, as when a quick tap falls
  // between two frames. Code that looked at pointerHeld alone would miss it.
  in.pointerWentDown = in.pointerReleased = true;
  in.pointerHeld = false;
  in.pointerDownPosition = in.pointerPosition = px({540, 960});
  world.frame();
  EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, SlidingOffAndReleasingElsewhereDoesNotClick) {
  press({540, 960});
  // y 600 is 300 units below the button's lower edge at 900. Coming back restores the pressed
  // look, so leaving does not end the press; where the finger is at the release decides the click.
  moveTo({540, 600});
  EXPECT_FALSE(play->pressed()) << "the pressed look follows the finger";
  moveTo({540, 960});
  EXPECT_TRUE(play->pressed());
  moveTo({540, 600});
  release({540, 600});
  EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonTest, DisabledButtonBlocksButNeitherSelectsNorClicks) {
  play->setInteractable(false);
  world.input().pointerPosition = px({540, 960});
  // A disabled button still counts as a control under the pointer, so a tap on it does not fall
  // through to what lies behind.
  EXPECT_TRUE(events().pointerOverControl());
  tap({540, 960});
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(events().isControlSelected());
  EXPECT_EQ(play->targetImage()->tint(), play->disabledTint());
}

TEST_F(ButtonTest, NonInteractableCanvasGroupStopsClicks) {
  // The group sits on the button's parent, so its flag has to reach the controls below it while
  // the button's own flag stays on.
  play->object().parent()->addComponent<CanvasGroup>().setInteractable(false);
  tap({540, 960});
  EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonTest, GameCodeSeesThePressSelectionInTheSameFrame) {
  // A jump handler that ignores taps on controls, as the game does.
  struct JumpOnTap : Behaviour {
    int jumps = 0;
    void update() override {
      // This holds only if the event system handles the press before behaviours update. In the
      // other order the selection would still be empty on the frame of the press and the ball
      // would jump.
      if (world().input().pointerWentDown && !world().system<EventSystem>().isControlSelected())
        ++jumps;
    }
  };
  auto& jumper = world.createObject("ball").addComponent<JumpOnTap>();
  world.frame();
  tap({540, 960});
  EXPECT_EQ(jumper.jumps, 0);
  tap({540, 300});
  // Exactly one jump also shows that pointerWentDown is set for a single update per tap.
  EXPECT_EQ(jumper.jumps, 1);
}

TEST_F(ButtonTest, PressedButtonDropsByItsEdge) {
  Image& face = *play->targetImage();
  face.setBottomEdge(6, Color::black());
  press({540, 960});
  EXPECT_FALSE(face.showsBottomEdge());
  RectTransform& r = face.rectTransform();
  // m[13] is the y translation. The drop of 6 equals the edge height and appears in the draw
  // matrix alone, so layout and hit area stay where they were while the face moves.
  EXPECT_NEAR(r.drawMatrix().m[13] - r.canvasMatrix().m[13], -6.0f, 1e-4f);
  release({540, 960});
  EXPECT_TRUE(face.showsBottomEdge());
  EXPECT_NEAR(r.drawMatrix().m[13], r.canvasMatrix().m[13], 1e-4f);
}

TEST_F(ButtonTest, ListenersChangedDuringAClickApplyToTheNextOne) {
  int late = 0;
  // The outer listener adds another on each click, while the button is calling its listeners. The
  // first tap leaves late at 0; the second runs the one added by the first and adds one more,
  // which has to wait in turn.
  play->addListener([&] { play->addListener([&] { ++late; }); });
  tap({540, 960});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(late, 0);
  tap({540, 960});
  EXPECT_EQ(late, 1);
}

TEST_F(ButtonTest, ButtonDestroyedWhilePressedIsForgotten) {
  press({540, 960});
  // The event system has seen this button go down and selected it. Once it is destroyed, neither
  // the release nor selected() may reach the dead object.
  world.destroy(play->object());
  world.frame();
  release({540, 960});
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(events().selected(), nullptr);
}

// ---------------------------------------------------------------- hit order

struct HitCase {
  const char* name;
  // Builds "bottom" and "top" (overlapping at the centre) and returns the name
  // that a tap at the centre must reach ("" for nothing).
  std::function<void(UiFixture&)> build;
  const char* expected;
};

void PrintTo(const HitCase& c, std::ostream* os) { *os << c.name; }

class HitOrder : public UiFixture, public ::testing::WithParamInterface<HitCase> {};

TEST_P(HitOrder, TopmostRaycastTargetWins) {
  GetParam().build(*this);
  SceneObject* hit = events().raycast(px({540, 960}));
  // A miss is a null pointer, so it is turned into a name before the comparison and never
  // dereferenced.
  EXPECT_EQ(hit ? hit->name() : std::string(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HitOrder,
    ::testing::Values(
        HitCase{"laterSiblingIsOnTop",
                [](UiFixture& f) {
                  f.image("bottom", {540, 960}, {300, 300});
                  f.image("top", {540, 960}, {100, 100});
                },
                "top"},
        HitCase{"childIsOverItsParent",
                [](UiFixture& f) {
                  Image& b = f.image("bottom", {540, 960}, {300, 300});
                  f.image("top", {540, 960}, {100, 100}, &b.object());
                },
                "top"},
        HitCase{"notARaycastTargetLetsThrough",
                [](UiFixture& f) {
                  f.image("bottom", {540, 960}, {300, 300});
                  f.image("top", {540, 960}, {100, 100}).setRaycastTarget(false);
                },
                "bottom"},
        HitCase{"textDoesNotCatchByDefault",
                [](UiFixture& f) {
                  f.image("bottom", {540, 960}, {300, 300});
                  f.widget("top", {540, 960}, {300, 300}).object().addComponent<Text>();
                },
                "bottom"},
        HitCase{"groupWithoutRaycastsLetsThrough",
                [](UiFixture& f) {
                  f.image("bottom", {540, 960}, {300, 300});
                  RectTransform& screen = f.widget("screen", {540, 960}, {1080, 1920});
                  // The group covers the whole canvas and turns raycasts off for what is below it,
                  // although the image inside keeps its own raycast flag.
                  screen.object().addComponent<CanvasGroup>().setBlocksRaycasts(false);
                  f.image("top", {540, 960}, {100, 100}, &screen.object());
                },
                "bottom"},
        HitCase{"inactiveDoesNotBlock",
                [](UiFixture& f) {
                  f.image("bottom", {540, 960}, {300, 300});
                  f.image("top", {540, 960}, {100, 100}).object().setActive(false);
                },
                "bottom"},
        HitCase{"disabledImageDoesNotBlock",
                [](UiFixture& f) {
                  f.image("bottom", {540, 960}, {300, 300});
                  f.image("top", {540, 960}, {100, 100}).setEnabled(false);
                },
                "bottom"},
        HitCase{"maskedOutDoesNotBlock",
                [](UiFixture& f) {
                  f.image("bottom", {540, 960}, {300, 300});
                  // A viewport beside the centre; its child reaches over the centre.
                  RectTransform& view = f.widget("view", {300, 960}, {200, 200});
                  view.object().addComponent<RectMask>();
                  // The view spans x 200..400 and this image x 340..740. The centre at x 540 is
                  // inside the image but outside the mask, so the clipped part must not catch the
                  // tap.
                  f.image("top", {540, 960}, {400, 100}, &view.object());
                },
                "bottom"},
        HitCase{"higherSortOrderCanvasWinsThoughMadeFirst",
                [](UiFixture& f) {
                  // Sort orders 5 and 1 run against the order of creation, so a rule that let the
                  // later canvas win would fail here.
                  Canvas& overlay = Canvas::create(f.world, "overlay", 5);
                  Canvas& later = Canvas::create(f.world, "later", 1);
                  f.image("top", {540, 960}, {100, 100}, &overlay.object());
                  f.image("bottom", {540, 960}, {300, 300}, &later.object());
                },
                "top"},
        HitCase{"nothingThere",
                [](UiFixture& f) {
                  f.image("bottom", {100, 100}, {50, 50});
                },
                ""}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(UiFixture, LabelOnAButtonStillClicksIt) {
  int clicks = 0;
  Button& b = button("play", {540, 960}, {300, 120}, &clicks);
  Image& icon = image("icon", {540, 960}, {60, 60}, &b.object());
  // The raycast reports the icon, the topmost object, and the click then goes up from it to the
  // nearest button among its parents.
  EXPECT_EQ(events().raycast(px({540, 960})), &icon.object());
  tap({540, 960});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(events().selected(), &b.object());
}

TEST_F(UiFixture, HitsWorkInWindowPixelsAtAnyScale) {
  // Half the reference size gives a scale of 0.5, so canvas point (100, 1820) lies at pixel (50,
  // 910). The pixels are written out below instead of using px(), which keeps the check
  // independent of that helper.
  setWindow(540, 960);
  int clicks = 0;
  button("corner", {100, 1820}, {200, 200}, &clicks);  // canvas units
  Input& in = world.input();
  in.pointerWentDown = in.pointerReleased = true;
  in.pointerDownPosition = in.pointerPosition = {50, 910};  // the same spot in pixels
  world.frame();
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace rt::test
