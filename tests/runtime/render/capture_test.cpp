// Screenshots: the PNG writer, and the demo scene captured offscreen at the
// reference size exactly as `ringrise --demo --screenshot` does.
#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <filesystem>
#include <set>

#include "app/demo_scene.h"
#include "runtime/loop/headless_loop.h"
#include "runtime/render/screenshot.h"
#include "runtime/scene/World.h"

namespace rt {
namespace {

namespace fs = std::filesystem;

struct Png {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // rows from the top
  bool load(const std::string& path) {
    int n = 0;
    unsigned char* p = stbi_load(path.c_str(), &width, &height, &n, 3);
    if (!p) return false;
    rgb.assign(p, p + size_t(width) * size_t(height) * 3);
    stbi_image_free(p);
    return true;
  }
  // Brightness of the pixel at (x, y), y from the bottom.
  float brightness(int x, int y) const {
    const uint8_t* q = &rgb[(size_t(height - 1 - y) * size_t(width) + size_t(x)) * 3];
    return (q[0] + q[1] + q[2]) / (3.0f * 255.0f);
  }
};

fs::path tempFile(const char* name) {
  return fs::temp_directory_path() / (std::string("ringrise-") + std::to_string(::getpid()) + "-" + name);
}

TEST(PngWriter, WritesWhatItIsGivenAndNamesTheFileWhenItCannot) {
  std::vector<uint8_t> rgb(4 * 2 * 3, 0);
  rgb[0] = 255;                // top-left red
  rgb[(7 * 3) + 2] = 255;      // bottom-right blue
  fs::path path = tempFile("tiny.png");
  std::string error;
  ASSERT_TRUE(writePngRgb(path.string(), 4, 2, rgb, &error)) << error;
  Png png;
  ASSERT_TRUE(png.load(path.string()));
  EXPECT_EQ(png.width, 4);
  EXPECT_EQ(png.height, 2);
  EXPECT_EQ(png.rgb, rgb);
  fs::remove(path);

  std::string bad = (fs::temp_directory_path() / "no-such-folder-ringrise" / "x.png").string();
  EXPECT_FALSE(writePngRgb(bad, 4, 2, rgb, &error));
  EXPECT_NE(error.find(bad), std::string::npos) << error;
  EXPECT_FALSE(writePngRgb(path.string(), 4, 2, {}, &error));  // too few pixels

  // Opening works, every write fails: only checking the writes and the close shows it.
  error.clear();
  EXPECT_FALSE(writePngRgb("/dev/full", 4, 2, rgb, &error));
  EXPECT_NE(error.find("cannot write the screenshot /dev/full: No space left on device"),
            std::string::npos)
      << error;
}

TEST(DemoCapture, IsAFullSizeFrameWithDarkGlyphsOnTheLightCard) {
  World world;
  world.log().setEchoToStderr(false);
  world.log().setCapture(true);
  world.random().setSeed(1);
  app::registerDemoScene(world, 0);
  world.loadSceneNow(0);
  CaptureOptions c;
  c.path = tempFile("demo.png").string();
  c.frames = 30;
  int code = runCapture(world, c);
  if (code != 0 && !fs::exists(c.path)) {
    std::string why = world.log().captured().empty() ? "unknown" : world.log().captured().back();
    GTEST_SKIP() << "no offscreen OpenGL ES context: " << why;
  }
  ASSERT_EQ(code, 0);
  Png png;
  ASSERT_TRUE(png.load(c.path));
  fs::remove(c.path);
  ASSERT_EQ(png.width, 1080);
  ASSERT_EQ(png.height, 1920);

  // Not uniform: many distinct colours over the frame.
  std::set<uint32_t> colours;
  for (size_t i = 0; i + 2 < png.rgb.size(); i += 3 * 997)
    colours.insert(uint32_t(png.rgb[i]) << 16 | uint32_t(png.rgb[i + 1]) << 8 | png.rgb[i + 2]);
  EXPECT_GT(colours.size(), 50u);

  // The title: dark ink where the label stands, on a light card; the ink
  // has anti-aliased edges.
  Rect title = app::demoTitleRect();
  int ink = 0, paper = 0, edge = 0;
  for (int y = int(title.y); y < int(title.y + title.height); ++y)
    for (int x = int(title.x); x < int(title.x + title.width); ++x) {
      float b = png.brightness(x, y);
      if (b < 0.3f)
        ++ink;
      else if (b > 0.9f)
        ++paper;
      else
        ++edge;
    }
  const int area = int(title.width * title.height);
  EXPECT_GT(ink, area / 20);
  EXPECT_GT(paper, area / 3);
  EXPECT_GT(edge, 200);
  EXPECT_LT(edge, ink);  // crisp: edges are thin next to the strokes
}

}  // namespace
}  // namespace rt
