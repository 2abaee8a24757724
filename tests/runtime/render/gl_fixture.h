// An offscreen OpenGL ES context and a renderer for tests that draw. The
// test is skipped, with the reason, where no EGL/GL context can be made.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/loop/GlWindow.h"
#include "runtime/render/GlRenderer.h"
#include "runtime/render/screenshot.h"
#include "runtime/scene/World.h"

namespace rt::test {

// 270 x 480 is a quarter of the reference layout: canvas units are 4 pixels.
class GlTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 270;
  static constexpr int kHeight = 480;

  static void SetUpTestSuite() {
    GlWindowOptions o;
    o.width = kWidth;
    o.height = kHeight;
    o.offscreen = true;
    o.resizable = false;
    o.highDpi = false;
    o.vsync = false;
    std::string error;
    window_ = GlWindow::open(o, &error).release();
    if (window_) {
      renderer_ = GlRenderer::create(&error).release();
      if (!renderer_) {
        delete window_;
        window_ = nullptr;
      }
    }
    if (!window_) reason_ = error;
  }
  static void TearDownTestSuite() {
    delete renderer_;
    renderer_ = nullptr;
    delete window_;
    window_ = nullptr;
  }
  void SetUp() override {
    if (!renderer_) GTEST_SKIP() << "no offscreen OpenGL ES context: " << reason_;
    world.screen().width = kWidth;
    world.screen().height = kHeight;
    world.log().setCapture(true);
  }

  // Renders the world and reads the frame back (rows from the top).
  void draw() {
    renderer_->render(world, kWidth, kHeight);
    pixels_ = readFramebufferRgb(kWidth, kHeight);
  }
  // The pixel at (x, y) with y measured from the bottom, as GL and canvases do.
  Color pixel(int x, int y) const {
    const uint8_t* p = &pixels_[(size_t(kHeight - 1 - y) * kWidth + size_t(x)) * 3];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
  }
  static float brightness(Color c) { return (c.r + c.g + c.b) / 3; }
  GlRenderer& renderer() { return *renderer_; }

  World world;

 private:
  static inline GlWindow* window_ = nullptr;
  static inline GlRenderer* renderer_ = nullptr;
  static inline std::string reason_;
  std::vector<uint8_t> pixels_;
};

inline ::testing::AssertionResult colorNear(Color actual, Color expected, float tolerance = 0.03f) {
  if (std::fabs(actual.r - expected.r) <= tolerance && std::fabs(actual.g - expected.g) <= tolerance &&
      std::fabs(actual.b - expected.b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "colour (" << actual.r << ", " << actual.g << ", " << actual.b
                                       << ") is not near (" << expected.r << ", " << expected.g << ", "
                                       << expected.b << ")";
}

}  // namespace rt::test
