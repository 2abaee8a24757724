/*
 * Hands out buffers in order and creates one only when a frame needs more than the pool holds; all
 * are kept until the destructor.
 */
#include "runtime/render/StreamBufferPool.h"

namespace rt {

StreamBufferPool::~StreamBufferPool() {
  if (!buffers_.empty()) glDeleteBuffers(GLsizei(buffers_.size()), buffers_.data());
}

GLuint StreamBufferPool::upload(const void* data, size_t bytes) {
  if (next_ == buffers_.size()) {
    GLuint b = 0;
    glGenBuffers(1, &b);
    buffers_.push_back(b);
  }
  GLuint b = buffers_[next_++];
  glBindBuffer(GL_ARRAY_BUFFER, b);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), data, GL_STREAM_DRAW);
  return b;
}

}  // namespace rt
