// DepthSlices: which part of the depth range a frame's meshes use, and
// whether the depth buffer must be cleared first.
//
// Clearing the whole depth buffer every frame is one of a software
// rasteriser's larger costs, so it is cleared only every kCount frames. Each
// frame in between draws into a slice of the range nearer than that of every
// frame since the clear: whatever those frames left in the buffer is farther
// than anything drawn now, so it hides nothing. A slice holds an eighth of a
// float depth buffer's values, still far finer than the 16-bit depth at which
// a ring's joints start to flicker.
#pragma once

namespace rt {

class DepthSlices {
 public:
  static constexpr int kCount = 8;

  struct Slice {
    float nearest, farthest;  // for glDepthRangef
    bool clear;               // clear the depth buffer (to 1) before drawing
  };

  // The slice for the next frame; the first after a clear reaches 1.
  Slice next() {
    const int k = index_;
    index_ = (index_ + 1) % kCount;
    // A small gap keeps a slice's nearest value farther than the next
    // slice's farthest, even after rounding to the buffer's precision.
    constexpr float kGap = 1e-4f, kWidth = 1.0f / kCount;
    return {1.0f - float(k + 1) * kWidth + kGap, 1.0f - float(k) * kWidth, k == 0};
  }
  // The buffer holds values this sequence does not know of (it is new, or
  // something else drew into it): the next frame clears.
  void reset() { index_ = 0; }

 private:
  int index_ = 0;
};

}  // namespace rt
