// SceneTarget: the offscreen picture that a frame with a camera is drawn
// into (background, 3D scene, then the interface), copied to the destination
// framebuffer in one go at the end.
//
// Why: on a software rasteriser every pixel drawn while a depth buffer is
// bound costs two to three times as much, and only the meshes need depth.
// So two framebuffers share the colour texture: one with the depth buffer,
// for the meshes, and one without, for the background (a full-screen fill
// that then costs almost nothing) and the interface. The copy is a plain
// memory copy when the destination is stored the same way up: a window's
// buffer is stored upside down relative to a texture, so for the window the
// frame is drawn upside down here (see flipsY()) and the copy turns it back.
// Needs a current OpenGL ES 3.0 context.
#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <vector>

#include "runtime/math/math.h"
#include "runtime/render/DepthSlices.h"

namespace rt {

class SceneTarget {
 public:
  SceneTarget() = default;
  ~SceneTarget();
  SceneTarget(const SceneTarget&) = delete;
  SceneTarget& operator=(const SceneTarget&) = delete;

  // Makes the target hold at least width x height pixels for a frame drawn
  // into `destination` (a framebuffer name, 0 for the window). `keepSize`
  // keeps a larger target as it is (a small private draw); otherwise the
  // target is made exactly this size. False when the driver refuses one.
  bool prepare(GLuint destination, int width, int height, bool keepSize);
  // Whether the last prepare() made (or kept) a target.
  bool ready() const { return colour_ != 0; }
  // Whether this frame is drawn upside down (into the window's copy).
  bool flipsY() const { return flipY_; }
  void bindColourOnly() const;
  void bindWithDepth() const;
  // The depth slice of the next frame drawn with depth (see DepthSlices).
  DepthSlices::Slice nextDepthSlice() { return depthSlices_.next(); }
  // Something was drawn with depth outside the slices: the next frame clears.
  void depthDisturbed() { depthSlices_.reset(); }
  // Sets the frame's width x height pixels to a picture painted in main
  // memory: 4 bytes a pixel in the order blue, green, red, alpha, rows from
  // the top when flipsY() (as the copy to the window wants them), from the
  // bottom otherwise.
  void uploadPicture(const uint8_t* bgra) const;
  // Copies the frame's width x height pixels to the destination and binds it.
  void copyToDestination() const;

  // The clip-space flip that draws a picture upside down.
  static Mat4 flippedY(const Mat4& m);

 private:
  void release();
  bool allocate(int width, int height, bool bgra);
  GLuint colour_ = 0, depth_ = 0;
  GLuint colourOnly_ = 0, withDepth_ = 0;
  int capacityWidth_ = 0, capacityHeight_ = 0;
  GLuint destination_ = 0;
  int width_ = 0, height_ = 0;
  bool flipY_ = false;
  bool bgra_ = false;
  DepthSlices depthSlices_;
};

}  // namespace rt
