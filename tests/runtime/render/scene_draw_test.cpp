// The 3D scene as drawn by the GL backend, read back from an offscreen frame.
#include <gtest/gtest.h>

#include <cmath>

#include "app/demo_scene.h"
#include "runtime/geometry/shapes.h"
#include "runtime/render/Camera.h"
#include "runtime/render/DepthSlices.h"
#include "runtime/render/MeshPass.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/render/ParticleSystem.h"
#include "runtime/render/TrailRenderer.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectMask.h"
#include "runtime/ui/RectTransform.h"
#include "tests/runtime/render/gl_fixture.h"

namespace rt {
namespace {

constexpr Color kBackground{0.1f, 0.1f, 0.1f, 1};

class SceneDrawTest : public test::GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    if (IsSkipped()) return;
    Camera& cam = world.createObject("cam").addComponent<Camera>();
    cam.transform().setPosition({0, 0, -5});
    cam.backgroundTop = cam.backgroundBottom = kBackground;
  }
  // A square in the plane z = 0 whose normals point along `normal` (+z or -z);
  // the triangles turn the way a builder would for that outside.
  static MeshPtr square(float normalZ) {
    auto m = std::make_shared<Mesh>();
    m->positions = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    m->normals.assign(4, Vec3{0, 0, normalZ});
    m->indices = normalZ < 0 ? std::vector<uint32_t>{0, 2, 1, 0, 3, 2} : std::vector<uint32_t>{0, 1, 2, 0, 2, 3};
    return m;
  }
  SceneObject& add(MeshPtr mesh, MaterialPtr material, Vec3 at = {}) {
    SceneObject& o = world.createObject("mesh");
    o.transform().setPosition(at);
    o.addComponent<MeshRenderer>(std::move(mesh), std::move(material));
    return o;
  }
};

TEST_F(SceneDrawTest, ALitSphereIsBrighterOnTopAndShowsAHighlightWhenGlossy) {
  auto mat = Material::create("white", Color::white());
  add(makeSphere(1.2f, 32, 16), mat);
  draw();
  Color top = pixel(kWidth / 2, kHeight / 2 + 30), bottom = pixel(kWidth / 2, kHeight / 2 - 30);
  EXPECT_GT(brightness(top), brightness(bottom) + 0.15f);
  EXPECT_TRUE(test::colorNear(pixel(5, 5), kBackground));

  // A glossy finish adds a highlight: the brightest pixel gets brighter.
  auto brightest = [&] {
    float best = 0;
    for (int y = kHeight / 2 - 60; y < kHeight / 2 + 60; y += 2)
      for (int x = kWidth / 2 - 60; x < kWidth / 2 + 60; x += 2) best = std::max(best, brightness(pixel(x, y)));
    return best;
  };
  mat->color = Color::rgb(0x808080);
  draw();
  float matte = brightest();
  mat->glossiness = 0.9f;
  draw();
  EXPECT_GT(brightest(), matte + 0.2f);
}

// Draws switch between the lighting programs as the depth order goes; a
// material keeps its colour on every piece, whatever ran in between.
TEST_F(SceneDrawTest, PiecesKeepTheirMaterialsWhileTheProgramsInterleave) {
  auto glossy = Material::create("glossy", {0.9f, 0.1f, 0.1f, 1});
  glossy->glossiness = 0.9f;
  auto matte = Material::create("matte", {0.1f, 0.1f, 0.9f, 1});
  auto striped = Material::create("striped", {0.1f, 0.9f, 0.1f, 1});
  striped->pattern = SurfacePattern::Halves;
  striped->secondColor = striped->color;
  // Near to far: glossy, striped, matte, glossy again.
  const float xs[] = {-1.5f, -0.5f, 0.5f, 1.5f};
  const MaterialPtr mats[] = {glossy, striped, matte, glossy};
  for (int i = 0; i < 4; ++i) {
    SceneObject& o = add(square(-1), mats[i], {xs[i] * 0.9f, 0, float(i) * 0.5f});
    o.transform().setLocalScale({0.3f, 0.3f, 1});
  }
  draw();
  auto at = [&](int i) {
    Vec3 p{xs[i] * 0.9f, 0, float(i) * 0.5f};
    float f = 1.0f / std::tan(30.0f * 3.14159265f / 180.0f) / (p.z + 5);
    return pixel(int(kWidth / 2 + p.x * f * kHeight / 2), kHeight / 2);
  };
  for (int i : {0, 3}) {
    SCOPED_TRACE(i);
    EXPECT_GT(at(i).r, at(i).g + 0.2f);
    EXPECT_GT(at(i).r, at(i).b + 0.2f);
  }
  EXPECT_GT(at(1).g, at(1).r + 0.2f);
  EXPECT_GT(at(2).b, at(2).r + 0.2f);
}

TEST_F(SceneDrawTest, BackFacesAreCulledWhicheverWayTheTrianglesWereWound) {
  auto mat = Material::create("red", {1, 0, 0, 1});
  mat->unlit = true;
  SceneObject& facing = add(square(-1), mat);
  draw();
  EXPECT_TRUE(test::colorNear(pixel(kWidth / 2, kHeight / 2), {1, 0, 0, 1}));

  facing.setActive(false);
  SceneObject& away = add(square(+1), mat);
  draw();
  EXPECT_TRUE(test::colorNear(pixel(kWidth / 2, kHeight / 2), kBackground));

  mat->doubleSided = true;
  draw();
  EXPECT_TRUE(test::colorNear(pixel(kWidth / 2, kHeight / 2), {1, 0, 0, 1}));

  // A mirrored transform turns the winding round, and still draws right way out.
  mat->doubleSided = false;
  away.setActive(false);
  facing.setActive(true);
  facing.transform().setLocalScale({-1, 1, 1});
  draw();
  EXPECT_TRUE(test::colorNear(pixel(kWidth / 2, kHeight / 2), {1, 0, 0, 1}));
}

// A double-sided card seen from behind is lit as its back side, the same as
// a card turned to face the viewer, in either lighting program.
TEST_F(SceneDrawTest, ADoubleSidedCardSeenFromBehindIsLitLikeItsFront) {
  for (float gloss : {0.0f, MeshPass::kPerPixelGloss}) {
    SCOPED_TRACE(gloss);
    auto mat = Material::create("grey", Color::rgb(0x808080));
    mat->doubleSided = true;
    mat->glossiness = gloss;
    SceneObject& front = add(square(-1), mat);
    draw();
    Color facing = pixel(kWidth / 2, kHeight / 2);
    front.setActive(false);
    SceneObject& back = add(square(+1), mat);
    draw();
    EXPECT_TRUE(test::colorNear(pixel(kWidth / 2, kHeight / 2), facing));
    EXPECT_GT(brightness(facing), brightness(kBackground) + 0.2f);
    back.setActive(false);
  }
}

TEST_F(SceneDrawTest, NearerSurfacesHideFartherOnesAndTransparencyBlends) {
  auto red = Material::create("red", {1, 0, 0, 1});
  red->unlit = true;
  auto blue = Material::create("blue", {0, 0, 1, 1});
  blue->unlit = true;
  add(square(-1), blue, {0, 0, 1});   // behind, drawn first in creation order
  add(square(-1), red, {0, 0, -1});   // in front
  draw();
  EXPECT_TRUE(test::colorNear(pixel(kWidth / 2, kHeight / 2), {1, 0, 0, 1}));

  red->blend = BlendMode::Transparent;
  red->color.a = 0.5f;
  draw();
  EXPECT_TRUE(test::colorNear(pixel(kWidth / 2, kHeight / 2), {0.5f, 0, 0.5f, 1}, 0.05f));
}

// A mesh wholly outside the frame is left out before it reaches the driver;
// one that reaches into the frame is drawn, the part inside shown.
TEST_F(SceneDrawTest, MeshesOutsideTheFrameAreNotSentAndOnesReachingInAre) {
  auto unlit = [](Color c) {
    auto m = Material::create("unlit", c);
    m->unlit = true;
    return m;
  };
  add(square(-1), unlit({1, 0, 0, 1}));                 // the middle
  add(square(-1), unlit({0, 1, 0, 1}), {2.0f, 0, 0});   // across the right edge
  add(square(-1), unlit({0, 0, 1, 1}), {20.0f, 0, 0});  // far off to the right
  add(square(-1), unlit({1, 1, 0, 1}), {0, -30.0f, 0}); // far below
  draw();
  EXPECT_EQ(renderer().lastFrame().sceneMeshes, 2);
  EXPECT_TRUE(test::colorNear(pixel(kWidth / 2, kHeight / 2), {1, 0, 0, 1}));
  EXPECT_TRUE(test::colorNear(pixel(kWidth - 1, kHeight / 2), {0, 1, 0, 1}));
}

// The depth buffer is not cleared every frame (see DepthSlices): what one
// frame left, a near mesh or the interface's occluders, must hide nothing
// in the frames after it, through a whole round of slices and past it.
TEST_F(SceneDrawTest, WhatAFrameLeavesInTheDepthBufferHidesNothingLater) {
  auto unlit = [](Color c) {
    auto m = Material::create("unlit", c);
    m->unlit = true;
    return m;
  };
  add(square(-1), unlit({0, 0, 1, 1}), {0, 0, 1});
  SceneObject& near = add(square(-1), unlit({1, 0, 0, 1}), {0, 0, -1});
  // Two opaque halves: one is left out of the scene's regions, and the
  // other is more than enough for the depth occluders.
  Canvas& over = Canvas::create(world, "over", 0);
  for (float x : {-270.0f, 270.0f}) {
    RectTransform& half = RectTransform::create(world, "half", &over.object());
    half.setSize({540, 1920});
    half.setAnchoredPosition({x, 0});
    half.object().addComponent<Image>().setColor({0, 1, 0, 1});
  }
  draw();
  EXPECT_TRUE(test::colorNear(pixel(kWidth / 2 - 20, kHeight / 2), {0, 1, 0, 1}));
  EXPECT_TRUE(test::colorNear(pixel(kWidth / 2 + 20, kHeight / 2), {0, 1, 0, 1}));

  near.setActive(false);
  over.object().setActive(false);
  for (int frame = 1; frame <= DepthSlices::kCount + 2; ++frame) {
    SCOPED_TRACE(frame);
    draw();
    EXPECT_TRUE(test::colorNear(pixel(kWidth / 2 - 20, kHeight / 2), {0, 0, 1, 1}));
    EXPECT_TRUE(test::colorNear(pixel(kWidth / 2 + 20, kHeight / 2), {0, 0, 1, 1}));
  }
}

// Each frame between two depth clears draws into a slice of the depth range
// of its own: the tower must come out the same in every slice, joints of
// touching pieces included.
class DemoTowerDrawTest : public test::GlTest {};

TEST_F(DemoTowerDrawTest, LooksTheSameInEveryDepthSlice) {
  world.random().setSeed(7);
  app::registerDemoScene(world, 0, 12);
  world.loadSceneNow(0);
  for (int i = 0; i < 5; ++i) {
    world.frame();
    draw();
  }
  // The same world drawn again, one frame per slice.
  std::vector<std::vector<uint8_t>> frames;
  for (int k = 0; k < DepthSlices::kCount; ++k) {
    draw();
    frames.push_back(readFramebufferRgb(kWidth, kHeight));
  }
  for (size_t k = 1; k < frames.size(); ++k) {
    size_t differing = 0;
    for (size_t i = 0; i < frames[0].size(); ++i)
      if (std::abs(int(frames[k][i]) - int(frames[0][i])) > 24) ++differing;
    EXPECT_LT(differing, frames[0].size() / 1000) << "slice " << k;
  }
}

// A canvas sorted behind the scene is a backdrop: over the camera's
// background, under every mesh (even where a model of its own wrote depth),
// and under the canvases over the scene.
TEST_F(SceneDrawTest, ACanvasBehindTheSceneDrawsUnderTheMeshesAndOverTheBackground) {
  const Color red{1, 0, 0, 1}, blue{0, 0, 1, 1}, green{0, 1, 0, 1};
  auto unlit = [](Color c) {
    auto m = Material::create("unlit", c);
    m->unlit = true;
    return m;
  };
  add(square(-1), unlit(red));  // the middle of the window
  auto image = [&](Canvas& canvas, Vec2 size, Color color) {
    RectTransform& r = RectTransform::create(world, "image", &canvas.object());
    r.setSize(size);
    r.object().addComponent<Image>().setColor(color);
    return &r.object();
  };
  Canvas& backdrop = Canvas::create(world, "backdrop", GlRenderer::kBehindSceneSortOrder);
  image(backdrop, {2000, 3000}, blue);
  // A model on the backdrop, nearer than anything in canvas depth.
  SceneObject& model = world.createObject("model", image(backdrop, {10, 10}, blue));
  model.transform().setLocalScale({300, 300, 300});
  model.addComponent<MeshRenderer>(makeSphere(1, 12, 6), unlit(blue));
  Canvas& over = Canvas::create(world, "over", 0);
  image(over, {40, 40}, green);
  draw();
  EXPECT_TRUE(test::colorNear(pixel(5, 5), blue));                          // backdrop over the background
  EXPECT_TRUE(test::colorNear(pixel(kWidth / 2 + 30, kHeight / 2), red));   // mesh over the backdrop and its model
  EXPECT_TRUE(test::colorNear(pixel(kWidth / 2, kHeight / 2), green));      // interface over the mesh

  // Sorted like any other canvas it covers the scene.
  backdrop.setSortOrder(-1);
  draw();
  EXPECT_TRUE(test::colorNear(pixel(kWidth / 2 + 30, kHeight / 2), blue));
}

// The scene is drawn into a target of its own and copied: into the window
// (stored upside down, so drawn flipped there) and into a framebuffer of the
// caller's it must come out the same, right way up, masks included.
TEST_F(SceneDrawTest, TheFrameIsTheSameRightWayUpInTheWindowAndInAFramebufferOfItsOwn) {
  auto unlit = Material::create("red", {1, 0, 0, 1});
  unlit->unlit = true;
  add(makeBox({0.6f, 0.6f, 0.6f}), unlit, {1.2f, 1.8f, 0});  // upper right
  // A blue view that masks a wide green bar, on a canvas behind the scene
  // (lower left) and on one over it (upper left).
  auto maskedView = [&](Canvas& canvas, Vec2 at) {
    RectTransform& view = RectTransform::create(world, "view", &canvas.object());
    view.setAnchors({0, 0}, {0, 0});
    view.setSize({400, 400});
    view.setAnchoredPosition(at);
    view.object().addComponent<Image>().setColor({0, 0, 1, 1});
    view.object().addComponent<RectMask>();
    RectTransform& wide = RectTransform::create(world, "wide", &view.object());
    wide.setSize({1000, 100});
    wide.object().addComponent<Image>().setColor({0, 1, 0, 1});
  };
  maskedView(Canvas::create(world, "backdrop", GlRenderer::kBehindSceneSortOrder), {300, 300});
  maskedView(Canvas::create(world, "over", 0), {300, 1600});

  draw();
  EXPECT_TRUE(test::colorNear(pixel(kWidth / 2 + 100, kHeight / 2 + 149), {1, 0, 0, 1}));
  EXPECT_TRUE(test::colorNear(pixel(kWidth / 2 + 100, kHeight / 2 - 149), kBackground));
  for (int y : {75, 400}) {
    EXPECT_TRUE(test::colorNear(pixel(75, y), {0, 1, 0, 1})) << y;       // the bar, inside the mask
    EXPECT_TRUE(test::colorNear(pixel(75, y + 25), {0, 0, 1, 1})) << y;  // the view above the bar
    EXPECT_TRUE(test::colorNear(pixel(150, y), kBackground)) << y;       // the bar, clipped
  }
  const std::vector<uint8_t> window = readFramebufferRgb(kWidth, kHeight);

  GLuint framebuffer = 0, colour = 0;
  glGenFramebuffers(1, &framebuffer);
  glGenRenderbuffers(1, &colour);
  glBindRenderbuffer(GL_RENDERBUFFER, colour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
  ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
  renderer().render(world, kWidth, kHeight);
  GLint bound = -1;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
  EXPECT_EQ(GLuint(bound), framebuffer);  // the caller's framebuffer is left bound
  const std::vector<uint8_t> own = readFramebufferRgb(kWidth, kHeight);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteRenderbuffers(1, &colour);
  glDeleteFramebuffers(1, &framebuffer);

  // Edges may fall on the other side of a pixel when drawn flipped.
  ASSERT_EQ(own.size(), window.size());
  size_t differing = 0;
  for (size_t i = 0; i < own.size(); i += 3)
    if (std::abs(int(own[i]) - int(window[i])) + std::abs(int(own[i + 1]) - int(window[i + 1])) +
            std::abs(int(own[i + 2]) - int(window[i + 2])) >
        12)
      ++differing;
  EXPECT_LT(differing, size_t(kWidth * kHeight / 200));
}

// Behind an opaque panel the scene is not drawn at all, yet the frame is
// the same as when it is drawn everywhere (compared with the panel a shade
// short of opaque, which the scene must show through). Only a panel that
// fills its rectangle counts, and a mask clips what it hides.
TEST_F(SceneDrawTest, TheSceneIsLeftOutOnlyWhereAnOpaquePanelHidesIt) {
  SceneObject& ball = add(makeSphere(2.5f, 24, 12), Material::create("red", {1, 0.2f, 0.1f, 1}));
  Canvas& over = Canvas::create(world, "over", 0);
  RectTransform& mask = RectTransform::create(world, "mask", &over.object());
  mask.setSize({1080, 1920});
  RectTransform& panel = RectTransform::create(world, "panel", &mask.object());
  panel.setSize({600, 500});
  panel.setAnchoredPosition({-100, 300});  // off the middle, so a flip would show
  Image& image = panel.object().addComponent<Image>();

  struct Case {
    const char* name;
    float cornerRadius, degrees;
    bool masked;
    int regions;  // that the scene is drawn in
  };
  const Case cases[] = {
      {"square", 0, 0, false, 4},
      {"rounded", 60, 0, false, 4},
      {"turned", 0, 20, false, 1},  // its rectangle is not what it covers
      {"masked", 0, 0, true, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    image.setCornerRadius(c.cornerRadius);
    panel.transform().setLocalEulerAngles({0, 0, c.degrees});
    if (c.masked) {
      mask.setSize({600, 1200});  // cuts off the panel's left end
      mask.object().addComponent<RectMask>();
    }
    image.setColor({0.2f, 0.4f, 0.9f, 0.98f});
    draw();
    EXPECT_EQ(renderer().lastFrame().sceneRegions, 1);
    const std::vector<uint8_t> seeThrough = readFramebufferRgb(kWidth, kHeight);
    // What an earlier frame left where the scene is not drawn must not show:
    // fill the target with a frame of nothing but a pink background first.
    Camera& cam = *Camera::main(world);
    ball.setActive(false);
    cam.backgroundTop = cam.backgroundBottom = {1, 0, 1, 1};
    draw();
    ball.setActive(true);
    cam.backgroundTop = cam.backgroundBottom = kBackground;
    image.setColor({0.2f, 0.4f, 0.9f, 1});
    draw();
    draw();  // over the depth the first one left
    EXPECT_EQ(renderer().lastFrame().sceneRegions, c.regions);
    const std::vector<uint8_t> opaque = readFramebufferRgb(kWidth, kHeight);
    ASSERT_EQ(opaque.size(), seeThrough.size());
    int worst = 0;
    for (size_t i = 0; i < opaque.size(); ++i)
      worst = std::max(worst, std::abs(int(opaque[i]) - int(seeThrough[i])));
    EXPECT_LE(worst, 8);  // 2% of the scene through the panel
  }
}

TEST_F(SceneDrawTest, TrailsAndParticlesShowWhereTheSimulationPutThem) {
  SceneObject& ball = world.createObject("ball");
  TrailRenderer& trail = ball.addComponent<TrailRenderer>();
  trail.startWidth = trail.endWidth = 0.6f;
  trail.startColor = trail.endColor = {0, 1, 0, 1};
  trail.time = 5;
  for (int i = 0; i <= 20; ++i) {
    ball.transform().setPosition({-2 + 0.1f * float(i), -1.5f, 0});
    world.frame();
  }
  ParticleSystem& ps = world.createObject("sparks").addComponent<ParticleSystem>();
  ps.transform().setPosition({0, 1.5f, 0});
  ps.settings.speedMin = ps.settings.speedMax = 0;
  ps.settings.radius = 0;
  ps.settings.sizeMin = ps.settings.sizeMax = 0.8f;
  ps.settings.colorStart = ps.settings.colorEnd = {1, 1, 0, 1};
  ps.play();
  draw();
  // The trail runs from x = -2 to 0 at y = -1.5; the sparks sit at y = +1.5.
  auto screen = [&](Vec3 p) { return Camera::main(world)->worldToScreenPoint(p, world.screen()); };
  Vec3 t = screen({-1, -1.5f, 0}), s = screen({0, 1.5f, 0}), e = screen({1.5f, -1.5f, 0});
  EXPECT_TRUE(test::colorNear(pixel(int(t.x), int(t.y)), {0, 1, 0, 1}, 0.1f));
  EXPECT_GT(pixel(int(s.x), int(s.y)).r, 0.8f);
  EXPECT_GT(pixel(int(s.x), int(s.y)).g, 0.8f);
  EXPECT_TRUE(test::colorNear(pixel(int(e.x), int(e.y)), kBackground));
  EXPECT_EQ(renderer().lastFrame().effectDraws, 2);  // the blended trail, the additive sparks
}

}  // namespace
}  // namespace rt
