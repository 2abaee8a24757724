// StreamBufferPool: vertex buffers for geometry rebuilt every frame.
//
// Re-filling a buffer that draws of the same frame still use makes a driver
// finish those draws first (a software rasteriser then shades every tile
// again, once per refill). So each upload of a frame gets a buffer of its
// own, and the buffers are reused from the next frame on. Needs a current
// OpenGL ES 3.0 context.
#pragma once

#include <GLES3/gl3.h>

#include <cstddef>
#include <vector>

namespace rt {

class StreamBufferPool {
 public:
  StreamBufferPool() = default;
  ~StreamBufferPool();
  StreamBufferPool(const StreamBufferPool&) = delete;
  StreamBufferPool& operator=(const StreamBufferPool&) = delete;

  void beginFrame() { next_ = 0; }
  // A buffer holding `bytes` of `data`, bound to GL_ARRAY_BUFFER.
  GLuint upload(const void* data, size_t bytes);
  size_t size() const { return buffers_.size(); }

 private:
  std::vector<GLuint> buffers_;
  size_t next_ = 0;
};

}  // namespace rt
