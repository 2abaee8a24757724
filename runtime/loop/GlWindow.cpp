/*
 * Opens an SDL window with an OpenGL ES 3.0 context and shows finished frames on it. The window,
 * the context and the video subsystem belong to one object, so a failure halfway through opening
 * undoes what was already made. Each presented frame leaves a fence behind, and the next present
 * waits on it.
 */
#include "runtime/loop/GlWindow.h"

#include "runtime/math/host.h"

#include <GLES3/gl3.h>
#include <SDL2/SDL.h>

namespace rt {

std::unique_ptr<GlWindow> GlWindow::open(const GlWindowOptions& o, std::string* error) {
  auto fail = [&](const std::string& what) -> std::unique_ptr<GlWindow> {
    if (error) *error = what + ": " + SDL_GetError();
    return nullptr;
  };
  // OpenGL ES through EGL everywhere, as on the phones this game is made for.
  SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
  SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
  // Override priority lets this win over an SDL_VIDEODRIVER environment variable, which a normal
  // hint would not.
  if (o.offscreen) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    return fail(o.offscreen ? "cannot start SDL's offscreen video driver"
                            : "cannot open a window (no display? use --headless or --screenshot)");
  }
  // From here on an early return destroys w, whose destructor frees what exists; fail has copied
  // SDL's error text by then.
  std::unique_ptr<GlWindow> w(new GlWindow);

  // SDL uses these attributes when it creates the window and context, so they must be set first.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, o.depthBits);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

  Uint32 flags = SDL_WINDOW_OPENGL;
  if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (o.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.offscreen) flags |= SDL_WINDOW_HIDDEN;
  w->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                o.width, o.height, flags);
  if (!w->window_) return fail("cannot create the game window");
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) return fail("cannot create an OpenGL ES 3.0 context (install Mesa's EGL and GLES drivers)");
  if (SDL_GL_MakeCurrent(w->window_, w->context_) != 0) return fail("cannot use the OpenGL ES context");
  w->vsync_ = o.vsync && !o.offscreen && SDL_GL_SetSwapInterval(1) == 0;
  if (!w->vsync_) SDL_GL_SetSwapInterval(0);
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  w->rendererName_ = renderer ? renderer : "unknown";
  return w;
}

GlWindow::~GlWindow() {
  // The fence belongs to the context, so it goes while the context still exists.
  if (previousFrameDone_) glDeleteSync(static_cast<GLsync>(previousFrameDone_));
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void GlWindow::pixelSize(int& width, int& height) const { SDL_GL_GetDrawableSize(window_, &width, &height); }

void GlWindow::windowSize(int& width, int& height) const { SDL_GetWindowSize(window_, &width, &height); }

void GlWindow::present() {
  SDL_GL_SwapWindow(window_);
  // Presenting frame 3 sets its fence here, then waits on frame 2's; the first call finds none and
  // does not wait.
  GLsync done = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  glFlush();
  if (auto previous = static_cast<GLsync>(previousFrameDone_)) {
    // Bounded, so a stuck driver cannot hang the game: a second at most
    // (no wait at all where the GL refuses to block).
    glClientWaitSync(previous, GL_SYNC_FLUSH_COMMANDS_BIT, host::kMaxFenceWaitNanos);
    glDeleteSync(previous);
  }
  previousFrameDone_ = done;
}

}  // namespace rt
