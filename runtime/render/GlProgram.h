// GlProgram: one linked GLSL ES 3.00 program and its uniform locations.
// Needs a current OpenGL ES 3.0 context for its whole life.
//
// A program can be defined first and built when something first draws with
// it (ensureBuilt): a cold start then compiles only what the first frame
// draws, and the renderer's warm-up builds the rest in idle time.
//
// Once every program defined so far is built, the driver is told it may
// free its shader compiler (glReleaseShaderCompiler): Mesa's compiler keeps
// megabytes of built-in functions for as long as it may compile again. A
// later compile simply brings it back.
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
  // Keeps the sources for ensureBuilt(); builds nothing yet.
  void define(const char* name, std::string vertexSource, std::string fragmentSource);
  // Builds a defined program the first time it is called. False when it
  // cannot be built: the driver's message goes to `error` on the first
  // failure only, and later calls fail quietly.
  bool ensureBuilt(std::string* error);
  bool built() const { return id_ != 0; }
  // Programs of this process defined and neither built nor failed yet.
  static int waitingToBuild();
  void use() const { glUseProgram(id_); }
  GLuint id() const { return id_; }
  // -1 for a uniform the program does not have (the GL ignores such sets).
  GLint uniform(const char* name);

 private:
  GLuint id_ = 0;
  std::string name_, vertexSource_, fragmentSource_;
  bool failed_ = false;
  bool waiting_ = false;  // counted in waitingToBuild()
  void stopWaiting();
  std::unordered_map<std::string, GLint> uniforms_;
};

}  // namespace rt
