// The loop's browser backend: the frame driver on the page.
//
// A page may not loop (nothing would be drawn and no event would arrive), so
// the browser calls one turn of the driver per display frame (its animation
// callback) and the turn returns to it. The waits the desktop loop would
// sleep are the time between those calls.
//
// The canvas, its WebGL 2 context, touch, keys and the audio device are
// SDL's browser support (the SDL backend), so the game gets the same events
// as on the desktop. What SDL does not do for a page is done here with
// emscripten's html5 API and a few lines of the page's JavaScript:
//   - a hidden tab pauses the game at once (visibilitychange), as going to
//     the background does on a phone; SDL would only report it at the next
//     animation frame, which a hidden tab does not get;
//   - the browser's back gesture (history popstate) is the back key, as
//     Escape is: the page keeps one history entry of its own for it to take,
//     and when the game quits (the back key at home) it goes back past it,
//     as a phone's back key leaves a game;
//   - sound may start only after a tap: the audio context SDL made is
//     resumed on the first touch, click or key, whichever the browser takes
//     as the player's gesture (SDL listens only to the first of each, and a
//     phone's browser does not count a touch's start).
//
// runWindowed does not return here: emscripten_set_main_loop ends main with
// a JavaScript exception, so the World and everything else its callers keep
// in their frames stay where they are. Their memory does not stay reserved,
// though: on the way out each call that can throw puts the stack pointer
// back, and every later call from the page (the loop's turns, SDL's input
// and audio callbacks) would build its frame on top of theirs. So once main
// has ended, before the page can call anything, the stack pointer is moved
// back below them for good.
#include <emscripten.h>
#include <emscripten/html5.h>
#include <emscripten/stack.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "runtime/loop/windowed_loop.h"
#include "runtime/scene/World.h"

namespace rt {

namespace {

// clang-format off
EM_JS(void, keepStackPointerAt, (uintptr_t sp), {
  addOnPostRun(function() { stackRestore(sp); });
});

// The back gesture: popstate takes the page's own entry; each one is a
// press of the back key, and the entry is put back once the game has it.
EM_JS(void, watchBackGesture, (), {
  Module.ringriseBack = { presses: 0, armed: false };
  window.addEventListener("popstate", function() {
    Module.ringriseBack.presses++;
    Module.ringriseBack.armed = false;
  });
});
EM_JS(int, takeBackPresses, (), {
  var back = Module.ringriseBack;
  var n = back.presses;
  back.presses = 0;
  if (!back.armed) {
    history.pushState({ ringrise: true }, document.title);
    back.armed = true;
  }
  return n;
});
EM_JS(void, leavePage, (), {
  var back = Module.ringriseBack;
  if (back) history.go(back.armed ? -2 : -1);
});

// Sound after the player's first gesture (see above).
EM_JS(void, resumeSoundOnGesture, (), {
  var kinds = ["pointerup", "touchend", "click", "keydown", "mousedown"];
  function resume() {
    var sdl = Module["SDL2"];
    var context = sdl && sdl.audioContext;
    if (!context) return;
    if (context.state === "running") {
      kinds.forEach(function(kind) { document.removeEventListener(kind, resume, true); });
      return;
    }
    context.resume();
  }
  kinds.forEach(function(kind) { document.addEventListener(kind, resume, true); });
});
// clang-format on

// The SDL backend, with the back gestures the page saw among its events.
class BrowserBackend : public LoopBackend {
 public:
  explicit BrowserBackend(std::unique_ptr<LoopBackend> sdl) : sdl_(std::move(sdl)) {}
  double seconds() override { return sdl_->seconds(); }
  void pollEvents(LoopEvents& to) override {
    sdl_->pollEvents(to);
    for (int n = takeBackPresses(); n > 0; --n) to.input({InputEvent::Kind::Back, 0, 0, 0}, 0);
  }
  void size(int& ww, int& wh, int& pw, int& ph) override { sdl_->size(ww, wh, pw, ph); }
  void render(World& world) override { sdl_->render(world); }
  void present() override { sdl_->present(); }
  bool warmUp(World& world) override { return sdl_->warmUp(world); }
  bool paintAhead(World& world) override { return sdl_->paintAhead(world); }
  void keepAwake(bool) override {}  // a page has no say over the screen saver
  void waitForEvents(int) override {}

 private:
  std::unique_ptr<LoopBackend> sdl_;
};

// What the page's callbacks turn.
struct PageLoop {
  World& world;
  std::unique_ptr<FrameDriver> driver;
  std::function<void()> ended;
};

// The loop the page runs; none once it has ended (the visibility callback
// stays registered, beside SDL's own and any other part's).
PageLoop* running = nullptr;

EM_BOOL onVisibilityChange(int, const EmscriptenVisibilityChangeEvent* e, void*) {
  if (running) running->driver->setHidden(e->hidden != 0);
  return EM_FALSE;
}

void turnOnce(void* arg) {
  auto* loop = static_cast<PageLoop*>(arg);
  int waitMs = 0;
  if (!loop->driver->turn(&waitMs)) {
    emscripten_cancel_main_loop();
    running = nullptr;
    // The game quit (the back key at home): the page goes where the player
    // came from. A loop that ended otherwise (a frame cap, the bot done)
    // leaves the page as it is.
    bool quit = loop->world.quitRequested();
    if (loop->ended) loop->ended();
    delete loop;
    if (quit) leavePage();
    return;
  }
  loop->driver->idleStep();
}

}  // namespace

int runWindowed(World& world, const WindowedLoopOptions& given) {
  // The renderer's warm-up draws into the frame it expects the next one to
  // paint over; a page shows whatever a turn drew, so it is left out here.
  WindowedLoopOptions o = given;
  o.warmUpRenderer = false;
  std::unique_ptr<FrameDriver> driver = FrameDriver::start(world, o, [&]() -> std::unique_ptr<LoopBackend> {
    std::unique_ptr<LoopBackend> sdl = openSdlBackend(world, o.window);
    if (!sdl) return nullptr;
    return std::make_unique<BrowserBackend>(std::move(sdl));
  });
  if (!driver) return 1;
  watchBackGesture();
  resumeSoundOnGesture();
  auto* loop = new PageLoop{world, std::move(driver), o.ended};
  running = loop;
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, onVisibilityChange);
  // A little below this frame too, for what is still on it.
  keepStackPointerAt(emscripten_stack_get_current() - 256);
  emscripten_set_main_loop_arg(turnOnce, loop, 0, 1);
  return 0;  // not reached
}

}  // namespace rt
