// The 3D scene as drawn by the GL backend, read back from an offscreen frame.
#include <gtest/gtest.h>

#include "runtime/geometry/shapes.h"
#include "runtime/render/Camera.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/render/ParticleSystem.h"
#include "runtime/render/TrailRenderer.h"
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
