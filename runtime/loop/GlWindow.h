// GlWindow: an SDL window with an OpenGL ES 3.0 context made through EGL
// (part of the loop's SDL backend, implemented in sdl_backend.cpp).
// Offscreen, it uses SDL's offscreen video driver (EGL pbuffers; Mesa's
// software rasteriser when there is no GPU), so screenshots need no display.
//
// One GlWindow at a time: it starts SDL's video subsystem and stops it again.
#pragma once

#include <memory>
#include <string>

struct SDL_Window;

namespace rt {

struct GlWindowOptions {
  std::string title = "Ringrise";
  int width = 540;   // window size in SDL's coordinates
  int height = 960;
  bool offscreen = false;
  bool resizable = true;
  bool highDpi = true;
  bool vsync = true;
  // None: the renderer draws the 3D scene into a target of its own with a
  // depth buffer, and the interface, which needs none, straight into the
  // window (see SceneTarget).
  int depthBits = 0;
};

class GlWindow {
 public:
  // nullptr with one line in `error` saying what failed and what to do.
  static std::unique_ptr<GlWindow> open(const GlWindowOptions& options, std::string* error);
  ~GlWindow();
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;

  SDL_Window* sdlWindow() const { return window_; }
  // The framebuffer's size in pixels, and the window's in SDL's coordinates.
  void pixelSize(int& width, int& height) const;
  void windowSize(int& width, int& height) const;
  // Shows what was drawn (waits for the display when vsync is on), then
  // waits until the frame before it is finished drawing: at most one frame
  // is queued behind the one being drawn, so a driver that draws in the
  // background (Mesa's software rasteriser) cannot pile up frames and the
  // memory that holds them.
  void present();
  // Swaps wait for the display: the loop need not pace itself.
  bool hasVsync() const { return vsync_; }
  const std::string& rendererName() const { return rendererName_; }

 private:
  GlWindow() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool vsync_ = false;
  void* previousFrameDone_ = nullptr;  // GLsync of the frame presented before
  std::string rendererName_;
};

}  // namespace rt
