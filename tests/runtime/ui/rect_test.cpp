/*
 * Checks how RectTransform turns anchors, pivot, size and offset into rectangles, and how the
 * canvas scales to the window. Tables hold rectangles worked out by hand for single nodes; the
 * separate tests cover nesting, resizing, reparenting, rotation and pivot changes. Layout and
 * Transform are two views of one placement, so several tests write through one and read through
 * the other. The last part compares place() with the four separate setters, under a parent whose
 * own rectangle is offset and stretched.
 */
#include <cmath>

#include "tests/support/case_names.h"
#include "ui_fixture.h"

namespace rt::test {
namespace {

// Comparing both corners checks position and size together.
void expectRect(const Rect& r, Vec2 min, Vec2 max, float tol = 1e-2f) {
  expectNear(r.min(), min, tol);
  expectNear(r.max(), max, tol);
}

// ---------------------------------------------------------------- layout table

struct LayoutCase {
  const char* name;
  // sizeDelta is added to the span between the anchors, so it equals the size only where the two
  // anchors coincide. anchoredPosition leads from the anchor point to the pivot; with separate
  // anchors that point lies between them at the pivot's fraction.
  Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  Vec2 expectMin, expectMax;  // canvas units, on the 1080 x 1920 reference canvas
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class Layout : public UiFixture, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(Layout, AnchorsAndPivotPlaceTheRectangle) {
  const LayoutCase& c = GetParam();
  RectTransform& r = RectTransform::create(world, c.name, &canvas->object());
  r.setAnchors(c.anchorMin, c.anchorMax);
  r.setPivot(c.pivot);
  r.setSizeDelta(c.sizeDelta);
  r.setAnchoredPosition(c.anchoredPosition);
  expectRect(r.worldRect(), c.expectMin, c.expectMax);
  // Reading the offset back has to undo the anchor calculation, not merely repeat the rectangle
  // check.
  expectNear(r.anchoredPosition(), c.anchoredPosition);
  // The Transform holds the pivot, in canvas units (the canvas is a root).
  Vec3 p = r.transform().position();
  // The pivot is a fraction of the final rectangle. For topRightCorner it is (1, 1), so the
  // Transform sits at the upper corner (1060, 1890) and not in the middle.
  Vec2 pivotAt = c.expectMin + Vec2{(c.expectMax.x - c.expectMin.x) * c.pivot.x,
                                    (c.expectMax.y - c.expectMin.y) * c.pivot.y};
  expectNear({p.x, p.y}, pivotAt, 1e-2f);
}

// Worked through for topBarWithMargins: the anchors span 1080 x 0, so the size is 1080 - 40 = 1040
// by 150. The pivot is the middle of the top edge, at x 540 and y 1920 - 10 = 1910, which gives x
// 20..1060 and y 1760..1910.
INSTANTIATE_TEST_SUITE_P(
    Cases, Layout,
    ::testing::Values(
        LayoutCase{"centred",
                   {.5f, .5f},
                   {.5f, .5f},
                   {.5f, .5f},
                   {0, 0},
                   {200, 100},
                   {440, 910},
                   {640, 1010}},
        LayoutCase{"topRightCorner",
                   {1, 1},
                   {1, 1},
                   {1, 1},
                   {-20, -30},
                   {200, 100},
                   {860, 1790},
                   {1060, 1890}},
        LayoutCase{
            "bottomLeftCorner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {50, 60}, {10, 20}, {60, 80}},
        LayoutCase{"fullStretch", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, {0, 0}, {1080, 1920}},
        LayoutCase{"topBarWithMargins",
                   {0, 1},
                   {1, 1},
                   {.5f, 1},
                   {0, -10},
                   {-40, 150},
                   {20, 1760},
                   {1060, 1910}},
        LayoutCase{"stretchPivotLowerLeft",
                   {0, 0},
                   {1, 1},
                   {0, 0},
                   {0, 0},
                   {-100, -200},
                   {0, 0},
                   {980, 1720}},
        LayoutCase{"offCentrePivot",
                   {.5f, .5f},
                   {.5f, .5f},
                   {1, 0},
                   {0, 0},
                   {100, 100},
                   {440, 960},
                   {540, 1060}},
        LayoutCase{"bottomStripAnchoredUp",
                   {0, 0},
                   {1, 0},
                   {.5f, 0},
                   {0, 40},
                   {0, 120},
                   {0, 40},
                   {1080, 160}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(UiFixture, NestedRectanglesLayOutAgainstTheirParent) {
  // A card in the middle, a close button in its top-right corner.
  RectTransform& card = widget("card", {540, 960}, {600, 800});
  // The parent rectangle is the card and not the canvas, so anchor (1, 1) means the card's corner
  // at (840, 1360).
  RectTransform& close = RectTransform::create(world, "close", &card.object());
  close.setAnchors({1, 1}, {1, 1});
  close.setPivot({1, 1});
  close.setSizeDelta({80, 80});
  close.setAnchoredPosition({-10, -10});
  // The card spans x 240..840, y 560..1360.
  expectRect(close.worldRect(), {840 - 10 - 80, 1360 - 10 - 80}, {840 - 10, 1360 - 10});
}

// ---------------------------------------------------------------- window sizes

struct WindowCase {
  int width, height;
  // Expand takes the smaller of width / 1080 and height / 1920, so the reference area always fits
  // and the other axis gains room.
  float scale;      // expected window pixels per canvas unit (Expand)
  Vec2 canvasSize;  // expected canvas units
};

void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.width << "x" << c.height; }

class WindowScaling : public UiFixture, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(WindowScaling, CanvasCoversTheWindowAndCornersStayPut) {
  const WindowCase& c = GetParam();
  setWindow(c.width, c.height);
  EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f);
  expectNear(canvas->size(), c.canvasSize, 0.05f);
  Rect root = canvas->rectTransform().worldRect();
  expectNear(canvas->canvasToScreen(root.min()), {0, 0}, 0.05f);
  expectNear(canvas->canvasToScreen(root.max()), {float(c.width), float(c.height)}, 0.05f);

  // A counter pinned 20 / 30 units in from the top-right corner.
  RectTransform& counter = RectTransform::create(world, "counter", &canvas->object());
  counter.setAnchors({1, 1}, {1, 1});
  counter.setPivot({1, 1});
  counter.setSizeDelta({200, 100});
  counter.setAnchoredPosition({-20, -30});
  // Margins are in canvas units, so in pixels they shrink with the scale: at 0.521 the 20 and 30
  // become about 10.4 and 15.6. Converting back must return the same canvas point.
  Vec2 cornerPx = canvas->canvasToScreen(counter.worldRect().max());
  expectNear(cornerPx, {float(c.width) - 20 * c.scale, float(c.height) - 30 * c.scale}, 0.05f);
  expectNear(canvas->screenToCanvas(cornerPx), counter.worldRect().max(), 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowScaling,
                         ::testing::Values(WindowCase{540, 960, 0.5f, {1080, 1920}},
                                           WindowCase{1080, 1920, 1.0f, {1080, 1920}},
                                           // wider than portrait: the extra room is width
                                           WindowCase{800, 1000, 1000.0f / 1920, {1536, 1920}}),
                         ::test::PrintedName());

TEST_F(UiFixture, MatchWidthOrHeightBlendsTheTwoScales) {
  setWindow(800, 1000);
  canvas->setScaleMode(Canvas::ScaleMode::MatchWidthOrHeight, 0.5f);
  // A match of 0.5 gives the geometric mean of the two ratios, about 0.621; averaging them
  // directly would give 0.631 and fail. The canvas is then about 1288 x 1610 units.
  float expected = std::sqrt((800.0f / 1080) * (1000.0f / 1920));
  EXPECT_NEAR(canvas->scaleFactor(), expected, 1e-4f);
  expectNear(canvas->size(), {800 / expected, 1000 / expected}, 0.05f);
}

TEST_F(UiFixture, ResizingTheWindowKeepsAnchoredPositions) {
  RectTransform& counter = RectTransform::create(world, "counter", &canvas->object());
  counter.setAnchors({1, 1}, {1, 1});
  counter.setPivot({1, 1});
  counter.setSizeDelta({200, 100});
  counter.setAnchoredPosition({-20, -30});
  RectTransform& bar = RectTransform::create(world, "bar", &canvas->object());
  bar.setAnchors({0, 0}, {1, 0});
  bar.setPivot({0.5f, 0});
  bar.setSizeDelta({0, 100});
  bar.setAnchoredPosition({0, 0});
  // Inside the bar, a dot pinned to the bar's right end.
  RectTransform& dot = RectTransform::create(world, "dot", &bar.object());
  dot.setAnchors({1, 0.5f}, {1, 0.5f});
  dot.setSizeDelta({40, 40});
  dot.setAnchoredPosition({-30, 0});

  setWindow(800, 1000);  // canvas becomes 1536 x 1920
  world.frame();
  expectNear(counter.anchoredPosition(), {-20, -30});
  // The canvas gains 456 units of width and the counter moves right by the same amount, from x
  // 860..1060 to 1316..1516.
  expectRect(counter.worldRect(), {1536 - 220, 1920 - 130}, {1536 - 20, 1920 - 30});
  expectRect(bar.worldRect(), {0, 0}, {1536, 100});
  expectNear(dot.anchoredPosition(), {-30, 0});
  // The bar's right end at mid height is (1536, 50). The dot's centre is 30 to the left of it, at
  // x 1506, with 20 on either side.
  expectRect(dot.worldRect(), {1536 - 50, 30}, {1536 - 10, 70});
}

// ---------------------------------------------------------------- Transform as the truth

TEST_F(UiFixture, MovingTheTransformMovesTheRectangle) {
  RectTransform& coin = RectTransform::create(world, "coin", &canvas->object());
  coin.setAnchors({0, 0}, {0, 0});
  coin.setSizeDelta({60, 60});
  // The position is set on the Transform and not through the anchors, so the anchored position has
  // to be derived from it. With both anchors in the canvas's lower-left corner the two are the
  // same numbers.
  coin.transform().setPosition({300, 400, 0});
  expectNear(coin.anchoredPosition(), {300, 400});
  expectRect(coin.worldRect(), {270, 370}, {330, 430});
}

TEST_F(UiFixture, ReparentingKeepsTheWorldPlacementAndRereadsTheAnchors) {
  RectTransform& panel = widget("panel", {300, 500}, {400, 400});
  RectTransform& hud = RectTransform::create(world, "hud", &canvas->object());
  hud.setAnchors({1, 1}, {1, 1});
  hud.setSizeDelta({100, 100});
  hud.setAnchoredPosition({-50, -50});  // centred at (1030, 1870)
  RectTransform& coin = widget("coin", {350, 550}, {60, 60}, &panel.object());
  // Keeping the world placement means that the local position and the anchored position both
  // change, because the anchors now refer to the hud's rectangle.
  coin.object().setParent(&hud.object(), true);
  expectRect(coin.worldRect(), {320, 520}, {380, 580});
  // Relative to the hud's anchor point (its centre): (350 - 1030, 550 - 1870).
  expectNear(coin.anchoredPosition(), {-680, -1320}, 1e-2f);
  // Flying to the hud is a setPosition toward its world position.
  coin.transform().setPosition(hud.transform().position());
  expectNear(coin.anchoredPosition(), {0, 0}, 1e-2f);
}

TEST_F(UiFixture, CanvasMatrixCarriesRotationAndScale) {
  // A wheel 200 x 100 turned a quarter about z and doubled: 200 wide, 400 tall.
  RectTransform& wheel = widget("wheel", {540, 960}, {200, 100});
  wheel.transform().setLocalEulerAngles({0, 0, 90});
  wheel.transform().setLocalScale({2, 2, 1});
  // For a turned rectangle worldRect() is the upright box around it: the height 100 doubled
  // becomes the width, and the width 200 doubled becomes the height.
  expectRect(wheel.worldRect(), {440, 760}, {640, 1160});
  // Both points tell a missing turn apart. Scaled but not turned, the wheel would span x 340..740
  // and y 860..1060, and both answers would be reversed.
  EXPECT_TRUE(wheel.containsCanvasPoint({540, 1140}));
  EXPECT_FALSE(wheel.containsCanvasPoint({700, 960}));
  // A child at the wheel's local +x edge ends up above the centre.
  RectTransform& mark = widget("mark", {0, 0}, {10, 10}, &wheel.object());
  // An offset of 100 along the wheel's own x is doubled to 200 and turned to point up, so y goes
  // from 960 to 1160.
  mark.setAnchoredPosition({100, 0});
  Vec3 at = mark.canvasMatrix().transformPoint({0, 0, 0});
  expectNear({at.x, at.y}, {540, 1160}, 1e-2f);
}

TEST_F(UiFixture, ChangingPivotKeepsTheAnchoredPositionAndChildrenFollow) {
  RectTransform& card = widget("card", {540, 960}, {400, 200});
  RectTransform& label = RectTransform::create(world, "label", &card.object());
  label.setAnchors({0, 0}, {0, 0});
  label.setSizeDelta({20, 20});
  label.setAnchoredPosition({30, 40});  // 30 / 40 in from the card's lower-left corner
  Vec2 before = card.anchoredPosition();
  // The anchored position stays, so the pivot stays at (540, 960) and the rectangle moves: its
  // lower-left corner goes from (340, 860) to (540, 960).
  card.setPivot({0, 0});
  expectNear(card.anchoredPosition(), before);
  Rect r = card.worldRect();
  // The label is anchored to the card's corner, not to its pivot, so it has to move along with the
  // rectangle, to (570, 1000).
  expectNear(label.worldRect().center(), r.min() + Vec2{30, 40}, 1e-2f);
}

TEST_F(UiFixture, ScaledToNothingHitsNothing) {
  RectTransform& coin = widget("coin", {540, 960}, {100, 100});
  // With x and y scaled to zero the matrix has no inverse, and a canvas point cannot be taken back
  // into the rectangle. The answer has to be no even for the centre.
  coin.transform().setLocalScale({0, 0, 1});
  EXPECT_FALSE(coin.containsCanvasPoint({540, 960}));
}


// ---------------------------------------------------------------- placing at once

// place() stands for setAnchors, setPivot, setSize and setAnchoredPosition in
// turn: a node placed either way ends up exactly the same, under a parent
// that is itself offset and stretched (so the parent's rectangle matters).
struct PlaceCase {
  const char* name;
  // Unlike the layout table this holds the final size, not a sizeDelta. The fields are in the
  // order in which place() takes its arguments.
  Vec2 anchorMin, anchorMax, pivot, size, anchoredPosition;
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class PlaceAtOnce : public UiFixture, public ::testing::WithParamInterface<PlaceCase> {
 protected:
  RectTransform* parent = nullptr;
  void SetUp() override {
    UiFixture::SetUp();
    parent = &RectTransform::create(world, "panel", &canvas->object());
    // On the 1080 x 1920 canvas the panel becomes 960 x 1000. Its pivot lands at (324 + 17, 1056 -
    // 33) = (341, 1023), so it spans x 53..1013 and y 423..1423, with no value that could hide a
    // missed offset.
    parent->setAnchors({0, 0.25f}, {1, 0.75f});
    parent->setPivot({0.3f, 0.6f});
    parent->setSizeDelta({-120, 40});
    parent->setAnchoredPosition({17, -33});
  }
  RectTransform& inTurn(const PlaceCase& c, const char* name) {
    RectTransform& r = RectTransform::create(world, name, &parent->object());
    r.setAnchors(c.anchorMin, c.anchorMax);
    r.setPivot(c.pivot);
    // setSize comes after setAnchors because the sizeDelta it stores is the wanted size less the
    // span of the anchors. In stretchedAcross a size of 300 x 200 under the 960 x 1000 panel is
    // stored as (-660, -800).
    r.setSize(c.size);
    r.setAnchoredPosition(c.anchoredPosition);
    return r;
  }
};

// There is no tolerance here: place() has to arrive at the same numbers as the separate calls, not
// merely close ones. Local positions are comparable only because both nodes have the same parent.
void expectSamePlacement(const RectTransform& a, const RectTransform& b) {
  EXPECT_EQ(a.anchorMin(), b.anchorMin());
  EXPECT_EQ(a.anchorMax(), b.anchorMax());
  EXPECT_EQ(a.pivot(), b.pivot());
  EXPECT_EQ(a.sizeDelta(), b.sizeDelta());
  EXPECT_EQ(a.transform().localPosition(), b.transform().localPosition());
  EXPECT_EQ(a.rect(), b.rect());
}

TEST_P(PlaceAtOnce, ANewNodeEndsUpAsTheFourCallsInTurnPutIt) {
  const PlaceCase& c = GetParam();
  RectTransform& expected = inTurn(c, "inTurn");
  RectTransform& placed = RectTransform::create(world, "placed", &parent->object());
  placed.place(c.anchorMin, c.anchorMax, c.pivot, c.size, c.anchoredPosition);
  expectSamePlacement(placed, expected);
  // Checked against the case itself as well, since two nodes could agree with each other and both
  // be wrong.
  expectNear(placed.size(), c.size, 1e-3f);
  expectNear(placed.anchoredPosition(), c.anchoredPosition, 1e-3f);
}

TEST_P(PlaceAtOnce, ChildrenFollowTheNodeAsTheyDoTheCallsInTurn) {
  const PlaceCase& c = GetParam();
  // A node that already has children (a stretched fill and a corner badge)
  // is placed again: the children land where the calls in turn put them.
  auto withChildren = [&](const char* name) -> RectTransform& {
    RectTransform& r = RectTransform::create(world, name, &parent->object());
    RectTransform& fill = RectTransform::create(world, "fill", &r.object());
    // The two children depend on the parent in different ways: the fill on its whole rectangle,
    // the badge on its upper-right corner alone.
    fill.stretchToParent();
    RectTransform& badge = RectTransform::create(world, "badge", &r.object());
    badge.setAnchors({1, 1}, {1, 1});
    badge.setSizeDelta({30, 20});
    badge.setAnchoredPosition({-5, -7});
    return r;
  };
  RectTransform& a = withChildren("inTurn");
  // The calls are written out here because inTurn() makes a new node, while this test needs one
  // that has its children before it is placed.
  a.setAnchors(c.anchorMin, c.anchorMax);
  a.setPivot(c.pivot);
  a.setSize(c.size);
  a.setAnchoredPosition(c.anchoredPosition);
  RectTransform& b = withChildren("placed");
  b.place(c.anchorMin, c.anchorMax, c.pivot, c.size, c.anchoredPosition);
  expectSamePlacement(b, a);
  // Children keep their order of creation, so 0 is the fill and 1 the badge under both nodes.
  for (size_t i = 0; i < 2; ++i) {
    const Rect ra = a.object().child(i)->getComponent<RectTransform>()->worldRect();
    const Rect rb = b.object().child(i)->getComponent<RectTransform>()->worldRect();
    expectNear(rb.min(), ra.min(), 1e-2f);
    expectNear(rb.max(), ra.max(), 1e-2f);
  }
}

// The cases mix point anchors, anchors stretched on both axes and on one. In stretchedWideOnly the
// anchors span 0.8 of 960, or 768, so the width 333 is stored as -435 while the height 77 is
// stored as it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceAtOnce,
    ::testing::Values(PlaceCase{"pointAnchorCentred", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {200, 100}, {0, 0}},
                      PlaceCase{"cornerPivotOffset", {1, 0}, {1, 0}, {1, 0}, {64, 48}, {-12.5f, 9.25f}},
                      PlaceCase{"stretchedAcross", {0, 0}, {1, 1}, {.5f, .5f}, {300, 200}, {4, -6}},
                      PlaceCase{"stretchedWideOnly", {0.1f, .5f}, {0.9f, .5f}, {0, 1}, {333, 77}, {-1, 2}},
                      PlaceCase{"oddPivotAndFractions", {.3f, .7f}, {.3f, .7f}, {.17f, .83f}, {91.3f, 47.9f}, {13.7f, -21.1f}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace rt::test
