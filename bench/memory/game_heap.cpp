// What a run of the game costs in memory: the peak of the heap in use
// (mallinfo2's uordblks, every allocator arena, sampled every millisecond
// while the run goes) and the peak resident size, printed on one line at
// the end:
//
//   game_heap [ringrise options]       the game, run as the command line asks
//   game_heap --bare-window WxH        an offscreen window of that size that
//                                      only clears and swaps for 600 frames
//
// The bare window is the baseline for a windowed run: what the window
// system and the rasteriser take before the game allocates anything.
#include <malloc.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "app/options.h"
#include "app/run.h"
#include "runtime/loop/GlWindow.h"
#include "runtime/platform/process_memory.h"

namespace {

class PeakSampler {
 public:
  PeakSampler() : thread_([this] { run(); }) {}
  ~PeakSampler() { stop(); }
  void stop() {
    if (!thread_.joinable()) return;
    done_ = true;
    thread_.join();
    sample();
  }
  int64_t heapKb() const { return int64_t(heapBytes_ / 1024); }
  // The heap in use together with the blocks the allocator mapped on their
  // own (mallinfo2's hblkhd), which uordblks leaves out: how large a block
  // must be to be mapped is the allocator's policy, not what the game holds.
  int64_t withMappedKb() const { return int64_t(withMappedBytes_ / 1024); }
  int64_t residentKb() const { return residentKb_; }

 private:
  void run() {
    while (!done_) {
      sample();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  void sample() {
    struct mallinfo2 m = mallinfo2();
    heapBytes_ = std::max<size_t>(heapBytes_, m.uordblks);
    withMappedBytes_ = std::max<size_t>(withMappedBytes_, m.uordblks + m.hblkhd);
    residentKb_ = std::max(residentKb_, rt::residentMemoryKb());
  }
  std::atomic<bool> done_{false};
  size_t heapBytes_ = 0, withMappedBytes_ = 0;
  int64_t residentKb_ = 0;
  std::thread thread_;
};

int bareWindow(const char* size) {
  int width = 0, height = 0;
  if (!app::parseWindowSize(size, width, height)) {
    std::fprintf(stderr, "game_heap: --bare-window wants WxH, not '%s'\n", size);
    return 2;
  }
  rt::GlWindowOptions wo;
  wo.width = width;
  wo.height = height;
  wo.offscreen = true;
  wo.resizable = false;
  wo.highDpi = false;
  wo.vsync = false;
  std::string error;
  auto window = rt::GlWindow::open(wo, &error);
  if (!window) {
    std::fprintf(stderr, "game_heap: %s\n", error.c_str());
    return 1;
  }
  glViewport(0, 0, width, height);
  for (int frame = 0; frame < 600; ++frame) {
    glClearColor(0.1f, 0.2f, 0.3f + 0.001f * float(frame % 100), 1);
    glClear(GL_COLOR_BUFFER_BIT);
    window->present();
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int code = 0;
  PeakSampler sampler;
  if (argc == 3 && std::strcmp(argv[1], "--bare-window") == 0) {
    code = bareWindow(argv[2]);
  } else {
    app::AppOptions options;
    if (auto bad = app::parseCommandLine(argc, argv, options)) return *bad;
    code = app::runApp(options);
  }
  sampler.stop();
  std::printf("heap_peak_kb=%lld with_mapped_peak_kb=%lld resident_peak_kb=%lld exit=%d\n",
              static_cast<long long>(sampler.heapKb()),
              static_cast<long long>(sampler.withMappedKb()),
              static_cast<long long>(sampler.residentKb()), code);
  return code;
}
