// The real window on a real X display (Xvfb): the home screen the windowed
// loop puts on screen is the picture the offscreen capture makes of the same
// frame (at most 1 % of the pixels differ by more than 16 in a channel).
// Skipped where Xvfb is not installed (scripts/install-deps installs it).
#include <gtest/gtest.h>
#include <GLES3/gl3.h>
#include <signal.h>
#include <stb/stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "game/flow/SelectionScript.h"
#include "game/scene/play_scene.h"
#include "game/scene/screens_build.h"
#include "runtime/loop/headless_loop.h"
#include "runtime/loop/windowed_loop.h"
#include "runtime/render/screenshot.h"
#include "tests/support/game_world.h"

namespace game {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 540, kHeight = 960;

// An Xvfb server on a free display number, stopped at the end.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
             "tcp", "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    if (pid_ < 0) {
      close(fds[0]);
      return;
    }
    // Xvfb writes its display number once it takes connections.
    char buf[16] = {};
    ssize_t n = read(fds[0], buf, sizeof buf - 1);
    close(fds[0]);
    if (n > 0) display_ = ":" + std::string(buf, size_t(n - (buf[n - 1] == '\n' ? 1 : 0)));
  }
  ~VirtualDisplay() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

bool haveXvfb() {
  const char* path = std::getenv("PATH");
  std::string p = path ? path : "";
  size_t start = 0;
  while (start <= p.size()) {
    size_t end = p.find(':', start);
    std::string dir = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty() && access((dir + "/Xvfb").c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

// The home screen as a player's first launch shows it.
void loadHome(game::test::GameWorld& g) {
  rt::World& w = *g.world;
  w.log().setEchoToStderr(false);
  w.random().setSeed(11);
  w.screen().width = kWidth;
  w.screen().height = kHeight;
  w.registerScene(1, "play", [](rt::World& world) {
    buildPlayScene(world);
    buildScreens(world);
  });
  w.loadSceneNow(1);
}

TEST(RealWindow, ShowsWhatTheOffscreenCaptureMakes) {
  if (!haveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
  VirtualDisplay x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  const char* oldDriver = std::getenv("SDL_VIDEODRIVER");
  std::string savedDriver = oldDriver ? oldDriver : "";
  setenv("DISPLAY", x.display().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);

  // The window: the picture of the last frame drawn, read back from the
  // window's own framebuffer just before it goes on screen.
  std::vector<uint8_t> shown;
  int64_t shownFrame = -1;
  int code = 0;
  {
    SelectionScript::canStartGame = false;
    game::test::GameWorld g;
    loadHome(g);
    rt::WindowedLoopOptions o;
    o.window.width = kWidth;
    o.window.height = kHeight;
    o.window.resizable = false;
    o.window.highDpi = false;
    o.window.vsync = false;
    o.warmUpRenderer = false;
    // Late enough for every sprite painted on the loading threads to be in.
    o.maxFrames = 50;
    o.onPresented = [&](rt::World& w) {
      if (w.screen().width != kWidth || w.screen().height != kHeight) return;
      shown = rt::readFramebufferRgb(kWidth, kHeight);
      shownFrame = w.time().frameCount;
    };
    code = rt::runWindowed(*g.world, o);
  }
  if (savedDriver.empty())
    unsetenv("SDL_VIDEODRIVER");
  else
    setenv("SDL_VIDEODRIVER", savedDriver.c_str(), 1);
  unsetenv("DISPLAY");
  ASSERT_EQ(code, 0) << "no window on the virtual display";
  ASSERT_GT(shownFrame, 0) << "no frame reached the window";
  ASSERT_EQ(shown.size(), size_t(kWidth) * kHeight * 3);
  // A real picture, not a blank window: many colours.
  std::set<uint32_t> colours;
  for (size_t i = 0; i + 2 < shown.size(); i += 3 * 499)
    colours.insert(uint32_t(shown[i]) << 16 | uint32_t(shown[i + 1]) << 8 | shown[i + 2]);
  EXPECT_GT(colours.size(), 100u);

  // The same frame offscreen.
  SelectionScript::canStartGame = false;
  game::test::GameWorld g;
  loadHome(g);
  rt::CaptureOptions c;
  c.path = (fs::temp_directory_path() / ("ringrise-" + std::to_string(getpid()) + "-window.png")).string();
  c.frames = shownFrame - g.world->time().frameCount;
  c.width = kWidth;
  c.height = kHeight;
  ASSERT_EQ(rt::runCapture(*g.world, c), 0);
  int w = 0, h = 0, n = 0;
  unsigned char* p = stbi_load(c.path.c_str(), &w, &h, &n, 3);
  fs::remove(c.path);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(w, kWidth);
  ASSERT_EQ(h, kHeight);
  size_t differ = 0, pixels = size_t(w) * size_t(h);
  for (size_t i = 0; i < pixels; ++i)
    for (int k = 0; k < 3; ++k)
      if (std::abs(int(p[i * 3 + k]) - int(shown[i * 3 + k])) > 16) {
        ++differ;
        break;
      }
  stbi_image_free(p);
  EXPECT_LE(double(differ), 0.01 * double(pixels))
      << differ << " of " << pixels << " pixels differ (frame " << shownFrame << ")";
  SelectionScript::canStartGame = false;
}

}  // namespace
}  // namespace game
