/*
 * Builds shader programs, either directly through build() or at first use through define() and
 * ensureBuilt(). A counter shared by all programs tracks how many defined ones still wait; when
 * stopWaiting() brings it to zero, the GL shader compiler is released. A failed ensureBuilt() is
 * remembered and not retried until define() is called again.
 */
#include "runtime/render/GlProgram.h"

#include <atomic>
#include <utility>
#include <vector>

#include "runtime/render/gl_driver.h"

namespace rt {

namespace {

GLuint compile(GLenum kind, const char* source, std::string& log) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = GL_FALSE;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // The reported length can be 0; one zero byte still leaves a valid empty string to read.
    std::vector<char> text(size_t(len > 1 ? len : 1), '\0');
    glGetShaderInfoLog(s, GLsizei(text.size()), nullptr, text.data());
    log = text.data();
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

namespace {
std::atomic<int> waitingPrograms{0};
}  // namespace

int GlProgram::waitingToBuild() { return waitingPrograms.load(); }

GlProgram::~GlProgram() {
  // A program destroyed while waiting must leave the count, or it would never reach zero for the
  // others.
  if (waiting_) --waitingPrograms;
  if (id_) glDeleteProgram(id_);
}

void GlProgram::stopWaiting() {
  if (!waiting_) return;
  waiting_ = false;
  if (--waitingPrograms == 0) glReleaseShaderCompiler();
}

bool GlProgram::build(const char* name, const char* vertexSource, const char* fragmentSource,
                      std::string* error) {
  std::string log;
  GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, log);
  if (!vs) {
    if (error) *error = std::string(name) + " vertex shader: " + log;
    return false;
  }
  const std::string fragment = fragmentSourceFor(isSoftwareRasteriser(), fragmentSource);
  GLuint fs = compile(GL_FRAGMENT_SHADER, fragment.c_str(), log);
  if (!fs) {
    glDeleteShader(vs);
    if (error) *error = std::string(name) + " fragment shader: " + log;
    return false;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // Attached shaders are only marked for deletion here; they go when the program does.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> text(size_t(len > 1 ? len : 1), '\0');
    glGetProgramInfoLog(p, GLsizei(text.size()), nullptr, text.data());
    glDeleteProgram(p);
    if (error) *error = std::string(name) + " program: " + text.data();
    return false;
  }
  // The old program is replaced only after the new one has linked, so a failed build keeps it.
  // Cached locations belong to the old program and are dropped with it.
  if (id_) glDeleteProgram(id_);
  id_ = p;
  uniforms_.clear();
  return true;
}

void GlProgram::define(const char* name, std::string vertexSource, std::string fragmentSource) {
  name_ = name;
  vertexSource_ = std::move(vertexSource);
  fragmentSource_ = std::move(fragmentSource);
  failed_ = false;
  // Testing waiting_ keeps a repeated define() from counting the same program twice.
  if (!id_ && !waiting_ && !vertexSource_.empty()) {
    waiting_ = true;
    ++waitingPrograms;
  }
}

bool GlProgram::ensureBuilt(std::string* error) {
  if (id_) return true;
  // Leaves `error` untouched, so a failure's message is written once, by the attempt that failed.
  if (failed_ || vertexSource_.empty()) return false;
  if (build(name_.c_str(), vertexSource_.c_str(), fragmentSource_.c_str(), error)) {
    // Built once: the sources are not needed again.
    std::string().swap(vertexSource_);
    std::string().swap(fragmentSource_);
    stopWaiting();
    return true;
  }
  failed_ = true;
  stopWaiting();
  return false;
}

GLint GlProgram::uniform(const char* name) {
  auto it = uniforms_.find(name);
  if (it != uniforms_.end()) return it->second;
  GLint loc = glGetUniformLocation(id_, name);
  // A name the program lacks is cached as -1, which glUniform calls ignore.
  uniforms_.emplace(name, loc);
  return loc;
}

}  // namespace rt
