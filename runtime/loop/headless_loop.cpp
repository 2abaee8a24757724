/*
 * Runs game frames with no display, and can turn the state they end in into a PNG. Both paths use
 * the same FrameDriver, fed by a backend that reports the World's own screen size and draws
 * nothing. A capture opens an offscreen GL context, runs its frames through that silent backend,
 * then renders once and reads the pixels back.
 */
#include "runtime/loop/headless_loop.h"

#include "runtime/loop/FrameDriver.h"
#include "runtime/loop/GlWindow.h"
#include "runtime/render/GlRenderer.h"
#include "runtime/render/screenshot.h"
#include "runtime/scene/World.h"

namespace rt {

namespace {

// No display: no events, nothing drawn, no clock (each turn is one frame).
class HeadlessBackend : public LoopBackend {
 public:
  explicit HeadlessBackend(const Screen& screen) : screen_(screen) {}
  double seconds() override { return 0; }
  void pollEvents(LoopEvents&) override {}
  // Window and pixel sizes are equal, so input positions need no high-DPI scaling.
  void size(int& windowWidth, int& windowHeight, int& pixelWidth, int& pixelHeight) override {
    windowWidth = pixelWidth = screen_.width;
    windowHeight = pixelHeight = screen_.height;
  }
  void render(World&) override {}
  void present() override {}
  bool warmUp(World&) override { return false; }
  bool paintAhead(World&) override { return false; }
  void keepAwake(bool) override {}
  void waitForEvents(int) override {}

 private:
  // Refers to the World's own screen, so later size changes show here and the World must outlive
  // the backend.
  const Screen& screen_;
};

}  // namespace

int64_t runHeadless(World& world, const HeadlessLoopOptions& o) {
  FrameDriverOptions d;
  d.paced = false;
  d.maxFrames = o.frames;
  d.exitOncePresented = o.lastFrameIf;
  FrameDriver driver(world, std::make_unique<HeadlessBackend>(world.screen()), d);
  driver.run();
  return driver.frames();
}

int runCapture(World& world, const CaptureOptions& o) {
  if (o.width <= 0 || o.height <= 0) {
    world.log().error("the capture size must be positive");
    return 1;
  }
  // Set before runHeadless, whose backend reports this size to the driver.
  world.screen().width = o.width;
  world.screen().height = o.height;

  // The context comes first: without GL there is no point in running frames.
  GlWindowOptions wo;
  wo.width = o.width;
  wo.height = o.height;
  wo.offscreen = true;
  wo.resizable = false;
  wo.highDpi = false;
  wo.vsync = false;
  std::string error, warning;
  std::unique_ptr<GlWindow> window = GlWindow::open(wo, &error);
  if (!window) {
    world.log().error(error);
    return 1;
  }
  std::unique_ptr<GlRenderer> renderer = GlRenderer::create(&error, &warning);
  if (!renderer) {
    world.log().error("cannot start the renderer: " + error);
    return 1;
  }
  if (!warning.empty()) world.log().warning(warning);
  int pw = 0, ph = 0;
  window->pixelSize(pw, ph);
  // The read-back and the PNG use the requested size, so a 1080 x 1080 surface for a 1080 x 1920
  // request stops here.
  if (pw != o.width || ph != o.height) {
    world.log().error("the offscreen surface is " + std::to_string(pw) + " x " + std::to_string(ph) +
                      ", not the " + std::to_string(o.width) + " x " + std::to_string(o.height) + " asked for");
    return 1;
  }

  HeadlessLoopOptions ho;
  ho.frames = o.frames;
  // Zero must skip the call, since runHeadless takes it as no frame limit.
  if (o.frames > 0) runHeadless(world, ho);

  renderer->render(world, o.width, o.height);
  // Read before any buffer swap, which would leave the back buffer's contents undefined.
  std::vector<uint8_t> rgb = readFramebufferRgb(o.width, o.height);
  if (!writePngRgb(o.path, o.width, o.height, rgb, &error)) {
    world.log().error(error);
    return 2;  // the output file, like a refused option: the picture was not made
  }
  return 0;
}

}  // namespace rt
