// Interface-only frames painted in main memory while the driver is cold (see
// GlRenderer::setPaintsColdFramesInSoftware) look as the GL draws them: the
// same widgets, texts, shadows and models, the right way up and in the
// right colours, and the GL takes over once the warm-up is done.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "runtime/geometry/shapes.h"
#include "runtime/render/Camera.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectMask.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Sprite.h"
#include "runtime/ui/Text.h"
#include "tests/runtime/render/gl_fixture.h"

namespace rt {
namespace {

class SoftwareFrameTest : public test::GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    if (IsSkipped()) return;
    std::string error;
    software = GlRenderer::create(&error);
    ASSERT_TRUE(software) << error;
    software->setPaintsColdFramesInSoftware(true);
    canvas = &Canvas::create(world, "canvas");
  }
  template <class T>
  T& widget(Vec2 center, Vec2 size, SceneObject* parent = nullptr) {
    RectTransform& r = RectTransform::create(world, "w", parent ? parent : &canvas->object());
    r.setAnchors({0, 0}, {0, 0});
    r.setSize(size);
    r.setAnchoredPosition(center);
    return r.object().addComponent<T>();
  }
  // Every kind of interface piece: a full-screen sprite, plain, translucent
  // and rounded boxes, a fill, a clipped child, texts with and without a
  // shadow, and models lit per vertex, per pixel and with a pattern.
  void buildInterface() {
    std::vector<uint8_t> gradient;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 4; ++x)
        gradient.insert(gradient.end(), {uint8_t(40 + y * 3), uint8_t(20 + x * 30), uint8_t(200 - y * 2), 255});
    widget<Image>({540, 960}, {1080, 1920}).setSprite(std::make_shared<Sprite>("back", 4, 64, gradient));
    widget<Image>({300, 1600}, {300, 200}).setColor({0.9f, 0.2f, 0.1f, 1});
    Image& glass = widget<Image>({700, 1500}, {500, 300});
    glass.setColor({1, 1, 1, 0.4f});
    glass.setCornerRadius(60);
    Image& bar = widget<Image>({540, 560}, {640, 44});
    bar.setColor({0.12f, 0.08f, 0.25f, 0.3f});
    bar.setCornerRadius(22);
    Image& fill = widget<Image>({540, 560}, {628, 32});
    fill.setCornerRadius(16);
    fill.setType(Image::Type::Filled);
    fill.setFillMethod(Image::FillMethod::Horizontal);
    fill.setFillOrigin(Image::FillOrigin::Left);
    fill.setFillAmount(0.6f);
    Image& frame = widget<Image>({540, 300}, {400, 200});
    frame.setColor({0.2f, 0.6f, 0.3f, 1});
    frame.setCornerRadius(30);
    frame.object().addComponent<RectMask>();
    widget<Image>({0, 0}, {500, 120}, &frame.object()).setColor({1, 0.9f, 0.2f, 1});

    Text& logo = widget<Text>({540, 930}, {1000, 180});
    logo.setText("Ringrise");
    logo.setFontSize(150);
    logo.setShadow({.enabled = true, .color = {0.15f, 0.05f, 0.3f, 0.55f}, .offset = {0, -8}, .softness = 12});
    Text& caption = widget<Text>({540, 480}, {600, 70});
    caption.setText("LOADING 60%");
    caption.setFontSize(44);
    caption.setColor({1, 1, 0.8f, 0.7f});

    auto model = [&](Vec2 at, MaterialPtr material, MeshPtr mesh) {
      SceneObject& o = world.createObject("model", &canvas->object());
      o.transform().setLocalPosition({at.x, at.y, 0});
      o.transform().setLocalScale({200, 200, 200});
      o.transform().setLocalEulerAngles({-20, 30, 12});
      o.addComponent<MeshRenderer>(std::move(mesh), std::move(material));
    };
    auto matte = Material::create("matte", {0.3f, 0.5f, 0.9f, 1});
    auto glossy = Material::create("glossy", {0.9f, 0.4f, 0.2f, 1});
    glossy->glossiness = 0.8f;
    glossy->rim = {1, 1, 1, 0.5f};
    auto striped = Material::create("striped", {0.95f, 0.95f, 0.95f, 1});
    striped->pattern = SurfacePattern::Stripes;
    striped->secondColor = {0.8f, 0.1f, 0.3f, 1};
    striped->glossiness = 0.6f;
    striped->metallic = 0.3f;
    model({-300, 400}, matte, makeBox({1, 1, 1}));
    model({0, 300}, glossy, makeSphere(0.5f, 24, 16));
    model({300, 400}, striped, makeSphere(0.5f, 24, 16));
  }
  std::vector<uint8_t> softwareFrame() {
    software->render(world, kWidth, kHeight);
    EXPECT_TRUE(software->lastFramePaintedInSoftware());
    return readFramebufferRgb(kWidth, kHeight);
  }
  std::vector<uint8_t> glFrame() {
    renderer().render(world, kWidth, kHeight);
    return readFramebufferRgb(kWidth, kHeight);
  }
  std::unique_ptr<GlRenderer> software;
  Canvas* canvas = nullptr;
};

TEST_F(SoftwareFrameTest, LooksAsTheGlDrawsIt) {
  buildInterface();
  world.frame();
  const std::vector<uint8_t> expected = glFrame();
  const std::vector<uint8_t> painted = softwareFrame();
  ASSERT_EQ(painted.size(), expected.size());
  // Edges fall on a pixel either way and the rasterisers round differently:
  // the pictures agree to a level or two almost everywhere.
  double sum = 0;
  int far = 0;
  for (size_t i = 0; i < painted.size(); ++i) {
    const int d = std::abs(int(painted[i]) - int(expected[i]));
    sum += d;
    if (d > 24) ++far;
  }
  EXPECT_LT(sum / double(painted.size()), 0.2);
  EXPECT_LT(far, int(painted.size() / 2000)) << "values more than 24 levels apart";
}

TEST_F(SoftwareFrameTest, TheGlTakesOverOnceWarmAndForFramesWithACamera) {
  buildInterface();
  world.frame();
  softwareFrame();
  SceneObject& eye = world.createObject("camera");
  eye.addComponent<Camera>();
  software->render(world, kWidth, kHeight);
  EXPECT_FALSE(software->lastFramePaintedInSoftware());
  world.destroy(eye);
  world.frame();
  softwareFrame();
  for (int i = 0; i < 100 && software->warmUp(world);) ++i;
  software->render(world, kWidth, kHeight);
  EXPECT_FALSE(software->lastFramePaintedInSoftware());
}

}  // namespace
}  // namespace rt
