// The renderer's warm-up: its draws stay in their corner, the next frame
// paints over them, and it prepares the pictures a shown canvas is about to
// need without touching the ones no canvas shows.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/demo_scene.h"
#include "runtime/render/GlProgram.h"
#include "runtime/render/screenshot.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Sprite.h"
#include "tests/runtime/render/gl_fixture.h"

namespace rt {
namespace {

class WarmUpTest : public test::GlTest {
 protected:
  // Runs the warm-up until it has nothing left; false if it never stops.
  bool warmUpFully() {
    for (int i = 0; i < 100; ++i)
      if (!renderer().warmUp(world)) return true;
    return false;
  }
  static std::vector<uint8_t> frame() { return readFramebufferRgb(kWidth, kHeight); }
  // The demo scene's first frame, drawn and read back.
  std::vector<uint8_t> demoFrame() {
    app::registerDemoScene(world, 0, 6);
    world.loadSceneNow(0);
    world.frame();
    draw();
    return frame();
  }
};

TEST_F(WarmUpTest, DrawsOnlyInItsCornerAndTheNextFrameIsUnchanged) {
  const std::vector<uint8_t> before = demoFrame();

  // Steps that build a program the frame did not need draw nothing (see
  // BuildsEveryProgramBeforeItDrawsAndReportsARefusedOne).
  while (GlProgram::waitingToBuild() > 0) {
    ASSERT_TRUE(renderer().warmUp(world));
    ASSERT_EQ(frame(), before);
  }
  // The next one draws the private scene (an opaque background and meshes)
  // without clearing: only the corner changes.
  ASSERT_TRUE(renderer().warmUp(world));
  const std::vector<uint8_t> warmed = frame();
  int changed = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      size_t i = (size_t(kHeight - 1 - y) * kWidth + size_t(x)) * 3;
      bool same = warmed[i] == before[i] && warmed[i + 1] == before[i + 1] && warmed[i + 2] == before[i + 2];
      if (same) continue;
      EXPECT_TRUE(x < GlRenderer::kWarmUpPixels && y < GlRenderer::kWarmUpPixels) << x << ", " << y;
      ++changed;
    }
  EXPECT_GT(changed, 0);

  ASSERT_TRUE(warmUpFully());
  draw();
  EXPECT_EQ(frame(), before);
  EXPECT_FALSE(renderer().warmUp(world));
}

TEST_F(WarmUpTest, BuildsEveryProgramBeforeItDrawsAndReportsARefusedOne) {
  const std::vector<uint8_t> before = demoFrame();
  world.log().setEchoToStderr(false);
  // A renderer of its own, whose programs are all still waiting, and one
  // the driver refuses.
  std::string error;
  std::unique_ptr<GlRenderer> fresh = GlRenderer::create(&error);
  ASSERT_TRUE(fresh) << error;
  GlProgram broken;
  broken.define("refused", "#version 300 es\nvoid main() { gl_Position = vec4(0.0); }\n",
                "#version 300 es\nvoid main() { not a shader }\n");
  const int waiting = GlProgram::waitingToBuild();
  ASSERT_GT(waiting, 1);

  // One program a step, drawing nothing, until none waits: the compiler is
  // let go before the warm-up draws anything.
  for (int step = 0; step < waiting; ++step) {
    ASSERT_TRUE(fresh->warmUp(world));
    EXPECT_EQ(GlProgram::waitingToBuild(), waiting - step - 1);
    EXPECT_EQ(frame(), before) << "build step " << step;
  }
  EXPECT_FALSE(broken.built());
  ASSERT_TRUE(fresh->warmUp(world));
  EXPECT_NE(frame(), before) << "the first step after the builds draws the private scene";
  for (int step = 0; step < 100 && fresh->warmUp(world); ++step) {
  }

  // Reported once, in the game's own log.
  int reports = 0;
  for (const std::string& line : world.log().captured())
    if (line.find("render: refused fragment shader") != std::string::npos) ++reports;
  EXPECT_EQ(reports, 1);
}

TEST_F(WarmUpTest, PaintsTheSpritesOfShownCanvasesOnly) {
  int painted[3] = {0, 0, 0};
  auto image = [&](Canvas& canvas, int which) -> Image& {
    RectTransform& r = RectTransform::create(world, "image", &canvas.object());
    r.setSize({100, 100});
    Image& i = r.object().addComponent<Image>();
    i.setSprite(Sprite::deferred("picture", 8, 8, [&painted, which](Sprite&) { ++painted[which]; }));
    return i;
  };
  Canvas& shown = Canvas::create(world, "shown");
  Canvas& hidden = Canvas::create(world, "hidden");
  hidden.setEnabled(false);
  // Fading in: not drawn yet, but on its way.
  image(shown, 0).setColor(Color::white().withAlpha(0));
  image(hidden, 1);
  image(shown, 2).object().setActive(false);

  ASSERT_TRUE(warmUpFully());
  EXPECT_EQ(painted[0], 1);
  EXPECT_EQ(painted[1], 0);
  EXPECT_EQ(painted[2], 0);
}

TEST_F(WarmUpTest, AfterwardsPaintsTheSpritesOfScreensStillToComeAhead) {
  std::atomic<int> painted[3] = {0, 0, 0};
  auto image = [&](Canvas& canvas, int which) -> Image& {
    RectTransform& r = RectTransform::create(world, "image", &canvas.object());
    r.setSize({100, 100});
    Image& i = r.object().addComponent<Image>();
    i.setSprite(Sprite::deferred("picture", 8, 8, [&painted, which](Sprite&) { ++painted[which]; }));
    return i;
  };
  Canvas& shown = Canvas::create(world, "shown");
  Canvas& hidden = Canvas::create(world, "hidden");
  hidden.setEnabled(false);
  image(shown, 0);
  image(hidden, 1);
  image(shown, 2).object().setActive(false);
  ASSERT_TRUE(warmUpFully());

  // Handed to the helper thread (or, without threads, painted here a few
  // at a time), each once.
  for (int i = 0; i < 1000 && renderer().paintSpritesAhead(world); ++i) {
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while ((painted[1] == 0 || painted[2] == 0) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(painted[0], 1);
  EXPECT_EQ(painted[1], 1);
  EXPECT_EQ(painted[2], 1);
  EXPECT_FALSE(renderer().paintSpritesAhead(world)) << "nothing new in the same scene";
  EXPECT_EQ(painted[1], 1);
}

}  // namespace
}  // namespace rt
