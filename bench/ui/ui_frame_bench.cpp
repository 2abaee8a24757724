// One game frame of an interface of 300 widgets, headless: layout reads,
// hit tests and event processing inside World::frame. Goal: median <= 150 us.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "runtime/scene/World.h"
#include "runtime/ui/Animator.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectMask.h"
#include "runtime/ui/ScrollView.h"
#include "runtime/ui/Text.h"
#include "bench/bench_stats.h"

namespace rt {
namespace {

// What game code does every frame: ask whether the finger is on a control.
struct TapFilter : Behaviour {
  int overControl = 0;
  void update() override { overControl += world().system<EventSystem>().pointerOverControl(); }
};

int buildInterface(World& world) {
  int widgets = 0;
  Canvas& canvas = Canvas::create(world, "Canvas");
  auto add = [&](const std::string& name, SceneObject* parent, Vec2 pos,
                 Vec2 size) -> RectTransform& {
    RectTransform& r = RectTransform::create(world, name, parent);
    r.setSizeDelta(size);
    r.setAnchoredPosition(pos);
    ++widgets;
    return r;
  };
  // Four screens of a header, twelve buttons with labels and twelve icons,
  // plus a store strip of 94 tiles in a scroll view: 300 widgets in all.
  for (int s = 0; s < 4; ++s) {
    RectTransform& screen = add("screen" + std::to_string(s), &canvas.object(), {0, 0}, {0, 0});
    screen.stretchToParent();
    screen.object().addComponent<CanvasGroup>();
    screen.object().addComponent<Animator>().onTrigger(
        "in", Tween{.fromAlpha = 0.0f, .toAlpha = 1.0f, .duration = 0.3f});
    RectTransform& header = add("header", &screen.object(), {0, -100}, {1000, 160});
    header.setAnchors({0.5f, 1}, {0.5f, 1});
    header.object().addComponent<Image>().setCornerRadius(40);
    add("title", &header.object(), {0, 0}, {800, 120})
        .object()
        .addComponent<Text>()
        .setText("Ringrise");
    for (int i = 0; i < 12; ++i) {
      Vec2 at{float(i % 3) * 320 - 320, float(i / 3) * 220 - 400};
      RectTransform& b = add("button" + std::to_string(i), &screen.object(), at, {280, 180});
      Image& face = b.object().addComponent<Image>();
      face.setBottomEdge(6, Color::black());
      b.object().addComponent<Button>().addListener([] {});
      add("label", &b.object(), {0, 0}, {240, 80}).object().addComponent<Text>().setText("Play");
      add("icon", &b.object(), {0, 50}, {60, 60}).object().addComponent<Image>();
    }
    for (int i = 0; i < 12; ++i)
      add("deco" + std::to_string(i), &screen.object(), {float(i) * 80 - 440, 700}, {60, 60})
          .object()
          .addComponent<Image>()
          .setRaycastTarget(false);
  }
  RectTransform& view = add("store", &canvas.object(), {0, -700}, {1000, 300});
  view.object().addComponent<Image>();
  view.object().addComponent<RectMask>();
  RectTransform& content = add("content", &view.object(), {0, 0}, {8500, 300});
  content.setAnchors({0, 0.5f}, {0, 0.5f});
  content.setPivot({0, 0.5f});
  content.setAnchoredPosition({0, 0});
  view.object().addComponent<ScrollView>().setContent(&content);
  for (int i = 0; i < 94; ++i) {
    RectTransform& tile =
        add("tile" + std::to_string(i), &content.object(), {float(i) * 90 - 4200, 0}, {80, 250});
    tile.object().addComponent<Image>().setCornerRadius(20);
    if (i % 2 == 0) tile.object().addComponent<Button>();
  }
  world.createObject("game").addComponent<TapFilter>();
  return widgets;
}

void BM_UiFrame300Widgets(benchmark::State& state) {
  World world;
  int widgets = buildInterface(world);
  Input& in = world.input();
  int64_t frame = 0;
  std::vector<double> micros;
  micros.reserve(size_t(state.max_iterations));
  for (auto _ : state) {
    // The finger presses a button, slides over the screen for half a second
    // (a hit test every frame) and lifts; then a drag across the store strip.
    int phase = int(frame % 60);
    bool onStore = (frame / 60) % 2 == 1;
    Vec2 start = onStore ? Vec2{270, 230} : Vec2{220, 500};
    Vec2 at = start + Vec2{float(phase) * (onStore ? 4.0f : 1.5f), 0};
    in.pointerWentDown = phase == 0;
    in.pointerReleased = phase == 59;
    in.pointerHeld = phase != 59;
    if (phase == 0) in.pointerDownPosition = at;
    in.pointerPosition = at;
    auto begin = std::chrono::steady_clock::now();
    world.frame();
    double us =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count();
    state.SetIterationTime(us / 1e6);
    micros.push_back(us);
    ++frame;
  }
  state.counters["widgets"] = widgets;
  bench::reportTimes(state, micros, "us");
}
BENCHMARK(BM_UiFrame300Widgets)->UseManualTime()->Iterations(6000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace rt

BENCHMARK_MAIN();
