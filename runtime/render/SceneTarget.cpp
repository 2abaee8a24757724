/*
 * Keeps one colour texture behind two framebuffers, one with depth and one without, and reuses it
 * from frame to frame while its size allows. A frame starts with prepare(), which records the
 * destination and size that the later calls rely on; drawing then goes through either bind call,
 * and copyToDestination() comes last. The allocated capacity can exceed the frame, which then
 * fills only the corner at (0, 0), so viewports, uploads and the copy use the frame's size.
 */
#include "runtime/render/SceneTarget.h"

#include <cstddef>
#include <cstring>
#include <utility>

namespace rt {

namespace {

// Stored the way window buffers usually are, so the copy needs no swizzle.
constexpr GLenum kBgra = 0x80E1;  // GL_BGRA_EXT

bool hasBgraTextures() {
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  return extensions && std::strstr(extensions, "GL_EXT_texture_format_BGRA8888");
}

// Leaves the new framebuffer bound, which allocate() relies on for its completeness checks. A
// depth of 0 means no depth attachment.
GLuint framebufferWith(GLuint colour, GLuint depth) {
  GLuint f = 0;
  glGenFramebuffers(1, &f);
  glBindFramebuffer(GL_FRAMEBUFFER, f);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
  if (depth) glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  return f;
}

}  // namespace

SceneTarget::~SceneTarget() { release(); }

void SceneTarget::release() {
  if (colourOnly_) glDeleteFramebuffers(1, &colourOnly_);
  if (withDepth_) glDeleteFramebuffers(1, &withDepth_);
  if (colour_) glDeleteTextures(1, &colour_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  // Zeroed names make a second call harmless and make ready() false; zero capacity goes with them.
  colourOnly_ = withDepth_ = colour_ = depth_ = 0;
  capacityWidth_ = capacityHeight_ = 0;
}

bool SceneTarget::prepare(GLuint destination, int width, int height, bool keepSize) {
  destination_ = destination;
  width_ = width;
  height_ = height;
  flipY_ = destination == 0;
  const bool fits = width <= capacityWidth_ && height <= capacityHeight_;
  const bool exact = width == capacityWidth_ && height == capacityHeight_;
  // With a capacity of 800 x 600, a 400 x 300 frame reuses the target only under keepSize, while
  // 900 x 300 always reallocates because its width does not fit.
  if (colour_ && (exact || (keepSize && fits))) return true;

  release();
  // BGRA where the driver has it; where it cannot draw into BGRA, the core
  // RGBA8 (the copy then converts, which costs a little more).
  if (hasBgraTextures() && allocate(width, height, true)) return true;
  // A failed attempt leaves its GL objects behind, so they are freed before the next one
  // overwrites their names.
  release();
  if (allocate(width, height, false)) return true;
  release();
  return false;
}

bool SceneTarget::allocate(int width, int height, bool bgra) {
  glGenTextures(1, &colour_);
  glBindTexture(GL_TEXTURE_2D, colour_);
  if (bgra)
    glTexImage2D(GL_TEXTURE_2D, 0, kBgra, width, height, 0, kBgra, GL_UNSIGNED_BYTE, nullptr);
  else
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // The texture has a single level, and the default minifying filter expects mipmaps.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);
  // Float depth: with 16 bits, the edges where a ring's pieces meet (faces
  // touching at right angles) flicker through each other at tower distances,
  // and a software rasteriser tests float depth a little faster than 24-bit.
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT32F, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  colourOnly_ = framebufferWith(colour_, 0);
  // Checks the framebuffer just bound, so it has to run before the second one is made.
  bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  withDepth_ = framebufferWith(colour_, depth_);
  complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  // Restored on failure too, so the caller never stays bound to a half-made target.
  glBindFramebuffer(GL_FRAMEBUFFER, destination_);
  if (!complete) return false;
  capacityWidth_ = width;
  capacityHeight_ = height;
  bgra_ = bgra;
  depthSlices_.reset();  // a new buffer holds anything
  return true;
}

void SceneTarget::bindColourOnly() const {
  glBindFramebuffer(GL_FRAMEBUFFER, colourOnly_);
  glViewport(0, 0, width_, height_);
}

void SceneTarget::bindWithDepth() const {
  glBindFramebuffer(GL_FRAMEBUFFER, withDepth_);
  glViewport(0, 0, width_, height_);
}

void SceneTarget::uploadPicture(const uint8_t* bgra) const {
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, colour_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  if (bgra_) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, kBgra, GL_UNSIGNED_BYTE, bgra);
  } else {
    std::vector<uint8_t> rgba(bgra, bgra + size_t(width_) * size_t(height_) * 4);
    // Swaps blue and red in each pixel: 10, 20, 30, 255 becomes 30, 20, 10, 255.
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) std::swap(rgba[i], rgba[i + 2]);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  }
  glBindTexture(GL_TEXTURE_2D, 0);
}

void SceneTarget::copyToDestination() const {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, withDepth_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, destination_);
  // A blit is clipped by the scissor, so one left on would cut the copy. It stays off afterwards.
  glDisable(GL_SCISSOR_TEST);
  if (flipY_)
    glBlitFramebuffer(0, 0, width_, height_, 0, height_, width_, 0, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
  else
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, destination_);
  glViewport(0, 0, width_, height_);
}

Mat4 SceneTarget::flippedY(const Mat4& m) {
  Mat4 r = m;
  // Negates the row that yields clip y (elements 1, 5, 9 and 13 in column-major order). This also
  // reverses triangle winding, which MeshPass::begin() must be told through `mirrored`.
  for (int column = 0; column < 4; ++column) r.m[column * 4 + 1] = -r.m[column * 4 + 1];
  return r;
}

}  // namespace rt
