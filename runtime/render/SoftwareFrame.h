// SoftwareFrame: a frame painted in main memory and copied to the window.
// On a software rasteriser with an empty shader cache, the first draw of
// each program in each state compiles a machine-code variant (tens of
// milliseconds each), so a first frame drawn with the GL waits for every
// variant it uses. An interface-only frame painted here needs none: the copy
// of a picture that is stored the way the window is (BGRA rows from the
// top) is a plain memory copy. See GlRenderer::setPaintsColdFramesInSoftware.
#pragma once

#include <GLES3/gl3.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rt {

struct SoftwareFrame {
  int width = 0, height = 0;
  // Rows from the top (as the window stores them) or from the bottom (as a
  // texture or an offscreen framebuffer does).
  bool topDown = true;
  std::vector<uint8_t> bgra;  // 4 bytes a pixel: blue, green, red, alpha
  std::vector<float> depth;   // 0 (near) to 1, allocated by the first model

  // Opaque black, as a frame without a camera starts.
  void reset(int w, int h, bool rowsFromTop);
  // Pixel (x, y), y from the bottom as in GL.
  uint8_t* at(int x, int y) { return &bgra[index(x, y) * 4]; }
  float& depthAt(int x, int y);
  size_t index(int x, int y) const {
    return size_t(topDown ? height - 1 - y : y) * size_t(width) + size_t(x);
  }
  void release();
};

// Copies a SoftwareFrame into a framebuffer (the window's, or an offscreen
// one) through a texture of its own.
class SoftwareFramePresenter {
 public:
  SoftwareFramePresenter() = default;
  ~SoftwareFramePresenter() { release(); }
  SoftwareFramePresenter(const SoftwareFramePresenter&) = delete;
  SoftwareFramePresenter& operator=(const SoftwareFramePresenter&) = delete;

  // Whether the frame should be painted with rows from the top for this
  // destination (the window: 0).
  static bool rowsFromTopFor(GLuint destination) { return destination == 0; }
  // False when the driver cannot take the copy (nothing was drawn).
  bool present(const SoftwareFrame& frame, GLuint destination);
  void release();

 private:
  GLuint texture_ = 0, framebuffer_ = 0;
  int width_ = 0, height_ = 0;
  bool bgra_ = true;
};

}  // namespace rt
