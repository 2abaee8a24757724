// The loop's SDL backend: the window and its OpenGL ES 3.0 context
// (GlWindow), SDL's events as the frame driver's (InputMapper and the
// window's own events), touches a program makes on the window (pushTouch)
// and the clock. The one file of the loop that speaks SDL; the desktop and
// the browser both run on it.
#include <GLES3/gl3.h>
#include <SDL2/SDL.h>

#include <algorithm>

#include "runtime/loop/GlWindow.h"
#include "runtime/loop/InputMapper.h"
#include "runtime/loop/synthetic_touch.h"
#include "runtime/loop/windowed_loop.h"
#include "runtime/math/host.h"
#include "runtime/render/GlRenderer.h"
#include "runtime/scene/World.h"

namespace rt {

// ---- the window ----

std::unique_ptr<GlWindow> GlWindow::open(const GlWindowOptions& o, std::string* error) {
  auto fail = [&](const std::string& what) -> std::unique_ptr<GlWindow> {
    if (error) *error = what + ": " + SDL_GetError();
    return nullptr;
  };
  // OpenGL ES through EGL everywhere, as on the phones this game is made for.
  SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
  SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
  if (o.offscreen) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    return fail(o.offscreen ? "cannot start SDL's offscreen video driver"
                            : "cannot open a window (no display? use --headless or --screenshot)");
  }
  std::unique_ptr<GlWindow> w(new GlWindow);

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
  if (previousFrameDone_) glDeleteSync(static_cast<GLsync>(previousFrameDone_));
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void GlWindow::pixelSize(int& width, int& height) const { SDL_GL_GetDrawableSize(window_, &width, &height); }

void GlWindow::windowSize(int& width, int& height) const { SDL_GetWindowSize(window_, &width, &height); }

void GlWindow::present() {
  SDL_GL_SwapWindow(window_);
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

// ---- input ----

std::optional<InputEvent> InputMapper::decode(const SDL_Event& e) {
  using Kind = InputEvent::Kind;
  auto mouse = [](Kind kind, int x, int y) { return InputEvent{kind, float(x), float(y), 0}; };
  auto finger = [&e](Kind kind) {
    return InputEvent{kind, e.tfinger.x, e.tfinger.y, int64_t(e.tfinger.fingerId)};
  };
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return std::nullopt;
      return mouse(e.type == SDL_MOUSEBUTTONDOWN ? Kind::MouseDown : Kind::MouseUp, e.button.x,
                   e.button.y);
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return std::nullopt;
      return mouse(Kind::MouseMove, e.motion.x, e.motion.y);
    case SDL_FINGERDOWN: return finger(Kind::FingerDown);
    case SDL_FINGERUP: return finger(Kind::FingerUp);
    case SDL_FINGERMOTION: return finger(Kind::FingerMove);
    case SDL_KEYUP:
      if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)
        return InputEvent{Kind::Back, 0, 0, 0};
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

double InputMapper::secondsBefore(uint32_t nowTicks, const SDL_Event& e) {
  // Unsigned arithmetic goes across the wrap; a stamp just after `nowTicks`
  // comes out huge and counts as none.
  Uint32 ms = nowTicks - e.common.timestamp;
  if (ms > 0x80000000u) return 0;
  return double(ms) / 1000.0;
}

bool InputMapper::handle(const SDL_Event& e, Input& input) {
  std::optional<InputEvent> in = decode(e);
  if (!in) return false;
  apply(*in, input);
  return true;
}

void InputMapper::queue(const SDL_Event& e, double time) {
  if (std::optional<InputEvent> in = decode(e)) queue(*in, time);
}

// ---- a program's touches ----

namespace {

// The made-up device and its one finger: neither SDL's mouse-as-touch
// device nor any real screen's (SDL numbers those from 0 upwards).
constexpr SDL_TouchID kDevice = 0x52494E47;  // "RING"
constexpr SDL_FingerID kFinger = 1;

}  // namespace

bool pushTouch(Vec2 at, bool down, const Screen& screen, std::string* error) {
  float w = float(std::max(1, screen.width)), h = float(std::max(1, screen.height));
  SDL_Event e{};
  e.type = down ? SDL_FINGERDOWN : SDL_FINGERUP;
  e.tfinger.touchId = kDevice;
  e.tfinger.fingerId = kFinger;
  // Touch coordinates are fractions of the window from its top left.
  e.tfinger.x = std::clamp(at.x / w, 0.0f, 1.0f);
  e.tfinger.y = std::clamp(1.0f - at.y / h, 0.0f, 1.0f);
  e.tfinger.pressure = down ? 1.0f : 0.0f;
  if (SDL_PushEvent(&e) == 1) return true;
  if (error) *error = std::string("the window's event queue refused a touch: ") + SDL_GetError();
  return false;
}

// ---- the backend ----

namespace {

class SdlBackend : public LoopBackend {
 public:
  SdlBackend(std::unique_ptr<GlWindow> window, std::unique_ptr<GlRenderer> renderer)
      : window_(std::move(window)),
        renderer_(std::move(renderer)),
        ticksPerSecond_(double(SDL_GetPerformanceFrequency())) {}

  double seconds() override { return double(SDL_GetPerformanceCounter()) / ticksPerSecond_; }

  void pollEvents(LoopEvents& to) override {
    Uint32 nowTicks = SDL_GetTicks();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (std::optional<InputEvent> in = InputMapper::decode(e))
        to.input(*in, InputMapper::secondsBefore(nowTicks, e));
      else
        handle(e, to);
    }
  }

  void size(int& windowWidth, int& windowHeight, int& pixelWidth, int& pixelHeight) override {
    window_->windowSize(windowWidth, windowHeight);
    window_->pixelSize(pixelWidth, pixelHeight);
  }

  void render(World& world) override {
    renderer_->render(world, world.screen().width, world.screen().height);
  }
  void present() override { window_->present(); }
  bool warmUp(World& world) override { return renderer_->warmUp(world); }
  bool paintAhead(World& world) override { return renderer_->paintSpritesAhead(world); }

  // SDL turns the screen saver off while its video runs; the game decides.
  void keepAwake(bool awake) override {
    if (awake)
      SDL_DisableScreenSaver();
    else
      SDL_EnableScreenSaver();
  }

  void waitForEvents(int ms) override { SDL_WaitEventTimeout(nullptr, ms); }

 private:
  static void handle(const SDL_Event& e, LoopEvents& to) {
    switch (e.type) {
      case SDL_QUIT: to.quit(); break;
      case SDL_APP_WILLENTERBACKGROUND: to.hidden(true); break;
      case SDL_APP_DIDENTERFOREGROUND: to.hidden(false); break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_LOST: to.focusLost(true); break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: to.focusLost(false); break;
          case SDL_WINDOWEVENT_MINIMIZED: to.minimized(true); break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SHOWN: to.minimized(false); break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_EXPOSED: to.resized(); break;
          default: break;
        }
        break;
      default: break;
    }
  }

  std::unique_ptr<GlWindow> window_;
  std::unique_ptr<GlRenderer> renderer_;
  double ticksPerSecond_;
};

}  // namespace

std::unique_ptr<LoopBackend> openSdlBackend(World& world, const GlWindowOptions& options) {
  std::string error, warning;
  std::unique_ptr<GlWindow> window = GlWindow::open(options, &error);
  if (!window) {
    world.log().error(error);
    return nullptr;
  }
  std::unique_ptr<GlRenderer> renderer = GlRenderer::create(&error, &warning);
  if (!renderer) {
    world.log().error("cannot start the renderer: " + error);
    return nullptr;
  }
  if (!warning.empty()) world.log().warning(warning);
  // A window's first frames wait for no shader compilation (see GlRenderer).
  renderer->setPaintsColdFramesInSoftware(true);
  return std::make_unique<SdlBackend>(std::move(window), std::move(renderer));
}

}  // namespace rt
