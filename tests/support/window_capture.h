// The window shapes the screen tests draw at, and an offscreen capture of a
// World's next frame read back as pixels.
#pragma once

#include <stb/stb_image.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "runtime/loop/headless_loop.h"
#include "runtime/scene/World.h"

namespace game::test {

struct Window {
  const char* name;
  int width, height;
};
inline void PrintTo(const Window& w, std::ostream* os) { *os << w.name; }

// A tall phone, a small phone, a landscape desktop window.
inline const Window kWindows[] = {{"Portrait1080x1920", 1080, 1920},
                                  {"Portrait540x960", 540, 960},
                                  {"Landscape1920x1080", 1920, 1080}};

struct Picture {
  std::vector<uint8_t> rgb;  // rows from the top
  int width = 0, height = 0;
  bool ok = false;  // drawn, read back, and of the window's size
};

// Draws `w`'s next frame offscreen at the window's size; `tag` names the
// temporary file (removed again) so tests running at once do not share one.
inline Picture captureWindow(rt::World& w, const Window& window, const std::string& tag) {
  Picture p;
  rt::CaptureOptions c;
  c.path = (std::filesystem::temp_directory_path() /
            ("ringrise-" + std::to_string(getpid()) + "-" + tag + ".png"))
               .string();
  c.frames = 0;
  c.width = window.width;
  c.height = window.height;
  if (rt::runCapture(w, c) != 0) return p;
  int pw = 0, ph = 0, n = 0;
  unsigned char* px = stbi_load(c.path.c_str(), &pw, &ph, &n, 3);
  std::filesystem::remove(c.path);
  if (!px) return p;
  p.rgb.assign(px, px + size_t(pw) * size_t(ph) * 3);
  stbi_image_free(px);
  p.width = pw;
  p.height = ph;
  p.ok = pw == window.width && ph == window.height;
  return p;
}

}  // namespace game::test
