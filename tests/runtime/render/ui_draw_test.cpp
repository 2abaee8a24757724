// Interface widgets as drawn by the GL backend. The frame is 270 x 480, a
// quarter of the 1080 x 1920 reference: one canvas unit is a quarter pixel.
#include <gtest/gtest.h>

#include "runtime/geometry/shapes.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectMask.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"
#include "tests/runtime/render/gl_fixture.h"

namespace rt {
namespace {

constexpr Color kClear{0, 0, 0, 1};  // no camera: the frame is cleared to black
constexpr float kPixelsPerUnit = 0.25f;

class UiDrawTest : public test::GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    if (IsSkipped()) return;
    canvas = &Canvas::create(world, "canvas");
  }
  // A widget centred at `center` (canvas units from the bottom left).
  template <class T>
  T& widget(Vec2 center, Vec2 size, SceneObject* parent = nullptr) {
    RectTransform& r = RectTransform::create(world, "w", parent ? parent : &canvas->object());
    r.setAnchors({0, 0}, {0, 0});
    r.setSize(size);
    r.setAnchoredPosition(center);
    return r.object().addComponent<T>();
  }
  Color at(Vec2 canvasPoint) const {
    return pixel(int(canvasPoint.x * kPixelsPerUnit), int(canvasPoint.y * kPixelsPerUnit));
  }
  // Pixels darker than `threshold` inside a canvas rectangle.
  int darkPixels(Rect r, float threshold) const {
    int n = 0;
    for (float y = r.y; y < r.y + r.height; y += 1 / kPixelsPerUnit)
      for (float x = r.x; x < r.x + r.width; x += 1 / kPixelsPerUnit)
        if (brightness(at({x, y})) < threshold) ++n;
    return n;
  }
  Canvas* canvas = nullptr;
};

TEST_F(UiDrawTest, ImagesFillTheirRectangleAndRoundTheirCorners) {
  Image& img = widget<Image>({540, 960}, {800, 400});
  img.setColor({0, 0.5f, 1, 1});
  draw();
  EXPECT_TRUE(test::colorNear(at({540, 960}), {0, 0.5f, 1, 1}));
  EXPECT_TRUE(test::colorNear(at({150, 770}), {0, 0.5f, 1, 1}));  // near the corner, inside
  EXPECT_TRUE(test::colorNear(at({120, 960}), kClear));           // left of the rectangle

  img.setCornerRadius(120);
  draw();
  EXPECT_TRUE(test::colorNear(at({150, 770}), kClear));  // cut away by the round corner
  EXPECT_TRUE(test::colorNear(at({540, 765}), {0, 0.5f, 1, 1}));  // the straight edge stays
  EXPECT_TRUE(test::colorNear(at({540, 960}), {0, 0.5f, 1, 1}));
}

TEST_F(UiDrawTest, FillsShowOnlyTheFilledPart) {
  struct Case {
    Image::FillMethod method;
    Image::FillOrigin origin;
    Vec2 filled, empty;  // points inside the 400 x 400 square at (540, 960)
  };
  const Case cases[] = {
      {Image::FillMethod::Horizontal, Image::FillOrigin::Left, {400, 960}, {680, 960}},
      {Image::FillMethod::Horizontal, Image::FillOrigin::Right, {680, 960}, {400, 960}},
      {Image::FillMethod::Vertical, Image::FillOrigin::Bottom, {540, 820}, {540, 1100}},
      {Image::FillMethod::Vertical, Image::FillOrigin::Top, {540, 1100}, {540, 820}},
      // A clockwise half turn from the top covers the right half.
      {Image::FillMethod::Radial360, Image::FillOrigin::Top, {680, 1000}, {400, 1000}},
  };
  Image& img = widget<Image>({540, 960}, {400, 400});
  img.setColor({1, 1, 0, 1});
  img.setType(Image::Type::Filled);
  img.setFillAmount(0.5f);
  for (const Case& c : cases) {
    img.setFillMethod(c.method);
    img.setFillOrigin(c.origin);
    draw();
    EXPECT_TRUE(test::colorNear(at(c.filled), {1, 1, 0, 1})) << int(c.method) << "/" << int(c.origin);
    EXPECT_TRUE(test::colorNear(at(c.empty), kClear)) << int(c.method) << "/" << int(c.origin);
  }
}

TEST_F(UiDrawTest, SpritesAreStretchedOverTheRectangleRightWayUp) {
  // Left half red, top right quarter green, bottom right quarter blue (rows
  // from the bottom, as Sprite stores them).
  Sprite s("quarters", 4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      uint8_t* p = s.pixel(x, y);
      p[0] = x < 2 ? 255 : 0;
      p[1] = x >= 2 && y >= 2 ? 255 : 0;
      p[2] = x >= 2 && y < 2 ? 255 : 0;
      p[3] = 255;
    }
  Image& img = widget<Image>({540, 960}, {800, 800});
  img.setSprite(Sprite::share(std::move(s)));
  draw();
  EXPECT_TRUE(test::colorNear(at({250, 960}), {1, 0, 0, 1}));
  EXPECT_TRUE(test::colorNear(at({830, 1250}), {0, 1, 0, 1}));
  EXPECT_TRUE(test::colorNear(at({830, 670}), {0, 0, 1, 1}));
}

TEST_F(UiDrawTest, TheBottomEdgeShowsBelowTheFaceUnlessPressed) {
  Image& img = widget<Image>({540, 960}, {600, 200});
  img.setColor({1, 1, 1, 1});
  img.setCornerRadius(60);
  img.setBottomEdge(40, {0, 1, 0, 1});
  draw();
  EXPECT_TRUE(test::colorNear(at({540, 845}), {0, 1, 0, 1}));  // under the face's bottom (860)
  EXPECT_TRUE(test::colorNear(at({540, 880}), {1, 1, 1, 1}));  // the face covers the rest
  img.setPressedDown(true);
  draw();
  EXPECT_TRUE(test::colorNear(at({540, 845}), kClear));
}

TEST_F(UiDrawTest, LaterWidgetsCoverEarlierOnesWhateverProgramDrawsThem) {
  // A rounded card, a plain bar over it, and a rounded badge over the bar:
  // painter's order must hold across the solid and rounded batches.
  Image& card = widget<Image>({540, 960}, {800, 600});
  card.setColor({1, 1, 1, 1});
  card.setCornerRadius(80);
  Image& bar = widget<Image>({540, 960}, {900, 100});
  bar.setColor({1, 0, 0, 1});
  Image& badge = widget<Image>({540, 960}, {200, 200});
  badge.setColor({0, 0, 1, 1});
  badge.setCornerRadius(100);
  Image& corner = widget<Image>({160, 680}, {100, 100});  // over the card's lower-left corner
  corner.setColor({0, 1, 0, 1});
  draw();
  EXPECT_TRUE(test::colorNear(at({540, 960}), {0, 0, 1, 1}));
  EXPECT_TRUE(test::colorNear(at({200, 960}), {1, 0, 0, 1}));
  EXPECT_TRUE(test::colorNear(at({540, 1150}), {1, 1, 1, 1}));
  EXPECT_TRUE(test::colorNear(at({150, 670}), {0, 1, 0, 1}));
}

// Opaque plain pieces are drawn first in their batch and translucent ones
// blended after: neither may jump over the other in painter's order.
TEST_F(UiDrawTest, OpaqueAndTranslucentPlainPiecesKeepTheirOrder) {
  Image& under = widget<Image>({540, 960}, {1000, 200});
  under.setColor({1, 0, 0, 0.5f});
  Image& middle = widget<Image>({540, 960}, {400, 400});
  middle.setColor({0, 1, 0, 1});
  Image& over = widget<Image>({540, 1100}, {1000, 100});
  over.setColor({0, 0, 1, 0.5f});
  draw();
  EXPECT_TRUE(
      test::colorNear(at({100, 960}), {0.5f, 0, 0, 1}, 0.05f));  // the translucent bar alone
  EXPECT_TRUE(test::colorNear(at({540, 960}), {0, 1, 0, 1}));    // the opaque square over it
  EXPECT_TRUE(
      test::colorNear(at({540, 1100}), {0, 0.5f, 0.5f, 1}, 0.05f));  // blue blended over green
  EXPECT_TRUE(test::colorNear(at({100, 1100}), {0, 0, 0.5f, 1}, 0.05f));
}

TEST_F(UiDrawTest, MasksClipAndGroupsFade) {
  Image& view = widget<Image>({540, 960}, {400, 400});
  view.setColor({0.2f, 0.2f, 0.2f, 1});
  view.object().addComponent<RectMask>();
  // Centred at (540, 860) in the canvas; sticks out of the view on both sides.
  Image& child = widget<Image>({200, 100}, {1000, 100}, &view.object());
  child.setColor({1, 0, 0, 1});
  draw();
  EXPECT_TRUE(test::colorNear(at({540, 860}), {1, 0, 0, 1}));
  EXPECT_TRUE(test::colorNear(at({200, 860}), kClear));  // outside the mask
  CanvasGroup& group = view.object().addComponent<CanvasGroup>();
  group.setAlpha(0.5f);
  draw();
  // Half of the red over half of the grey view over black.
  EXPECT_TRUE(test::colorNear(at({540, 860}), {0.55f, 0.05f, 0.05f, 1}));
  group.setAlpha(0);
  draw();
  EXPECT_TRUE(test::colorNear(at({540, 860}), kClear));
}

TEST_F(UiDrawTest, TextDrawsGlyphsInsideItsRectangleWithASoftShadow) {
  Image& panel = widget<Image>({540, 960}, {1000, 600});
  panel.setColor({1, 1, 1, 1});
  Text& label = widget<Text>({540, 960}, {900, 200});
  label.setText("Ringrise 123");
  label.setFontSize(120);
  label.setColor({0, 0, 0, 1});
  draw();
  int inside = darkPixels({90, 860, 900, 200}, 0.5f);
  EXPECT_GT(inside, 200);  // strokes of 12 glyphs
  EXPECT_EQ(darkPixels({90, 700, 900, 120}, 0.5f), 0);  // nothing below the label
  // Anti-aliased edges: some pixels are neither the ink nor the paper.
  int grey = darkPixels({90, 860, 900, 200}, 0.8f) - inside;
  EXPECT_GT(grey, 20);

  // White text with the house shadow: the shadow darkens the panel just
  // below the glyphs, softly.
  label.setColor({1, 1, 1, 1});
  panel.setColor({0.6f, 0.6f, 0.6f, 1});
  label.setSoftShadow();
  draw();
  EXPECT_GT(darkPixels({90, 860, 900, 200}, 0.55f), 50);
  EXPECT_FALSE(world.log().contains("render:"));
}

// The ink of a glyph is as opaque as the text's colour, however it is made
// translucent, and an opaque colour inks fully with soft edges.
TEST_F(UiDrawTest, TextIsAsOpaqueAsItsColourAndItsGroup) {
  Image& panel = widget<Image>({540, 960}, {1000, 600});
  panel.setColor({1, 1, 1, 1});
  Text& label = widget<Text>({540, 960}, {900, 200});
  label.setText("HM");
  label.setFontSize(160);
  CanvasGroup& group = label.object().addComponent<CanvasGroup>();
  struct Case {
    float colourAlpha, groupAlpha, darkest;
  };
  for (const Case& c :
       {Case{1, 1, 0}, Case{0.5f, 1, 0.5f}, Case{1, 0.5f, 0.5f}, Case{0.6f, 0.5f, 0.7f}}) {
    SCOPED_TRACE(testing::Message() << c.colourAlpha << " x " << c.groupAlpha);
    label.setColor({0, 0, 0, c.colourAlpha});
    group.setAlpha(c.groupAlpha);
    draw();
    float darkest = 1;
    int between = 0;  // edge pixels, neither ink nor paper
    for (float y = 860; y < 1060; y += 4)
      for (float x = 90; x < 990; x += 4) {
        const float b = brightness(at({x, y}));
        darkest = std::min(darkest, b);
        if (b > c.darkest + 0.1f && b < 0.9f) ++between;
      }
    EXPECT_NEAR(darkest, c.darkest, 0.03f);
    EXPECT_GT(between, 10);
  }
}

TEST_F(UiDrawTest, MeshesUnderACanvasAreLitInCanvasUnits) {
  SceneObject& model = world.createObject("model", &canvas->object());
  model.transform().setLocalPosition({-240, 0, 0});  // canvas centre is (540, 960): at (300, 960)
  model.transform().setLocalScale({150, 150, 150});
  model.addComponent<MeshRenderer>(makeSphere(1, 32, 16), Material::create("m", {1, 1, 1, 1}));
  Image& over = widget<Image>({300, 700}, {100, 100});  // drawn after the model, below it
  over.setColor({1, 0, 0, 1});
  draw();
  Color top = at({300, 1060}), bottom = at({300, 860});
  EXPECT_GT(brightness(top), 0.3f);
  EXPECT_GT(brightness(top), brightness(bottom) + 0.1f);
  EXPECT_TRUE(test::colorNear(at({600, 960}), kClear));
  EXPECT_TRUE(test::colorNear(at({300, 700}), {1, 0, 0, 1}));
  EXPECT_EQ(renderer().lastFrame().ui.meshes, 1);
}

}  // namespace
}  // namespace rt
