#include "runtime/render/SoftwareFrame.h"

#include <algorithm>
#include <cstring>

namespace rt {

namespace {

constexpr GLenum kBgra = 0x80E1;  // GL_BGRA_EXT

}  // namespace

void SoftwareFrame::reset(int w, int h, bool rowsFromTop) {
  width = w;
  height = h;
  topDown = rowsFromTop;
  const size_t pixels = size_t(w) * size_t(h);
  bgra.resize(pixels * 4);
  for (size_t i = 0; i < pixels; ++i) {
    uint8_t* p = &bgra[i * 4];
    p[0] = p[1] = p[2] = 0;
    p[3] = 255;
  }
  depth.clear();
}

float& SoftwareFrame::depthAt(int x, int y) {
  if (depth.empty()) depth.assign(size_t(width) * size_t(height), 1.0f);
  return depth[index(x, y)];
}

void SoftwareFrame::release() {
  std::vector<uint8_t>().swap(bgra);
  std::vector<float>().swap(depth);
  width = height = 0;
}

bool SoftwareFramePresenter::present(const SoftwareFrame& frame, GLuint destination) {
  if (frame.width <= 0 || frame.height <= 0) return false;
  glActiveTexture(GL_TEXTURE0);
  if (!texture_ || width_ != frame.width || height_ != frame.height) {
    release();
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    bgra_ = extensions && std::strstr(extensions, "GL_EXT_texture_format_BGRA8888");
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (bgra_)
      glTexImage2D(GL_TEXTURE_2D, 0, kBgra, frame.width, frame.height, 0, kBgra, GL_UNSIGNED_BYTE,
                   nullptr);
    else
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, frame.width, frame.height, 0, GL_RGBA,
                   GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    const bool complete = glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, destination);
    if (!complete) {
      release();
      return false;
    }
    width_ = frame.width;
    height_ = frame.height;
  }
  glBindTexture(GL_TEXTURE_2D, texture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  if (bgra_) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, kBgra, GL_UNSIGNED_BYTE,
                    frame.bgra.data());
  } else {
    std::vector<uint8_t> rgba(frame.bgra);
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) std::swap(rgba[i], rgba[i + 2]);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, destination);
  glDisable(GL_SCISSOR_TEST);
  // The texture's first row is the frame's first memory row. The window
  // stores its rows from the top, so the copy that turns the picture over in
  // GL's terms is a straight memory copy there (and needs no program).
  if (frame.topDown)
    glBlitFramebuffer(0, 0, width_, height_, 0, height_, width_, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  else
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, destination);
  return true;
}

void SoftwareFramePresenter::release() {
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  if (texture_) glDeleteTextures(1, &texture_);
  framebuffer_ = texture_ = 0;
  width_ = height_ = 0;
}

}  // namespace rt
