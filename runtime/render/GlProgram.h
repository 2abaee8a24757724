// GlProgram: one linked GLSL ES 3.00 program and its uniform locations.
// Needs a current OpenGL ES 3.0 context for its whole life.
#pragma once

#include <GLES3/gl3.h>

#include <string>
#include <unordered_map>

namespace rt {

class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  // Compiles and links; false with the driver's message in `error`.
  bool build(const char* name, const char* vertexSource, const char* fragmentSource,
             std::string* error);
  void use() const { glUseProgram(id_); }
  GLuint id() const { return id_; }
  // -1 for a uniform the program does not have (the GL ignores such sets).
  GLint uniform(const char* name);

 private:
  GLuint id_ = 0;
  std::unordered_map<std::string, GLint> uniforms_;
};

}  // namespace rt
