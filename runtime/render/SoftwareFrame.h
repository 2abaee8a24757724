// SoftwareFrame: a frame painted in main memory and copied to the window.
// On a software rasteriser with an empty shader cache, the first draw of
// each program in each state compiles a machine-code variant (tens of
// milliseconds each), so a first frame drawn with the GL waits for every
// variant it uses. An interface-only frame painted here needs none: the
// picture goes into the scene target's texture, stored the way the window
// is (BGRA rows from the top), and the copy to the window is then a plain
// memory copy. See GlRenderer::setPaintsColdFramesInSoftware.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rt {

// The pixels are mapped from the system directly, not taken from the
// allocator: freeing a block this large would raise the allocator's
// threshold for mapping blocks of their own, and the driver's buffers of
// the same size would then stay in its heap for good.
struct SoftwareFrame {
  SoftwareFrame() = default;
  ~SoftwareFrame() { release(); }
  SoftwareFrame(const SoftwareFrame&) = delete;
  SoftwareFrame& operator=(const SoftwareFrame&) = delete;

  int width = 0, height = 0;
  // Rows from the top (as the window stores them) or from the bottom (as a
  // texture or an offscreen framebuffer does).
  bool topDown = true;
  uint8_t* bgra = nullptr;  // 4 bytes a pixel: blue, green, red, alpha

  // Opaque black, as a frame without a camera starts. False when the memory
  // cannot be had.
  bool reset(int w, int h, bool rowsFromTop);
  // Pixel (x, y), y from the bottom as in GL.
  uint8_t* at(int x, int y) { return bgra + index(x, y) * 4; }
  size_t index(int x, int y) const {
    return size_t(topDown ? height - 1 - y : y) * size_t(width) + size_t(x);
  }
  size_t bytes() const { return size_t(width) * size_t(height) * 4; }
  void release();

 private:
  size_t mapped_ = 0;
};

}  // namespace rt
