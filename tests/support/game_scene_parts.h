// Small pieces of a play scene for game tests that do not need the whole
// content: a UIManager, a coin template that records payments, and helpers to
// count coin pieces.
#pragma once

#include <string>

#include "game/flow/coinMover.h"
#include "game/flow/UIManager.h"
#include "runtime/scene/World.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"

namespace game::test {

// A canvas with a "coinDisplay" counter (its child 0 a Text), the "coin"
// and "textParent" templates, and a UIManager with no level to build.
inline UIManager& addUiParts(rt::World& w) {
  auto& canvasRect = rt::RectTransform::create(w, "ui", nullptr);
  canvasRect.object().addComponent<rt::Canvas>();
  auto& display = rt::RectTransform::create(w, "coinDisplay", &canvasRect.object());
  display.setAnchoredPosition({400, 800});
  rt::RectTransform::create(w, "label", &display.object()).object().addComponent<rt::Text>();
  w.registerTemplate("coin", [](rt::World& world, rt::SceneObject& root) {
    root.addComponent<rt::RectTransform>().setSize({60, 60});
    root.addComponent<coinMover>();
    (void)world;
  });
  w.registerTemplate("textParent", [](rt::World& world, rt::SceneObject& root) {
    root.addComponent<rt::RectTransform>();
    rt::RectTransform::create(world, "label", &root).object().addComponent<rt::Text>();
  });
  auto& ui = w.createObject("UIManager").addComponent<UIManager>();
  return ui;
}

// Coin pieces alive now, with their values.
inline std::vector<int> coinValues(rt::World& w) {
  std::vector<int> values;
  for (coinMover* c : w.findObjectsOfType<coinMover>(true)) values.push_back(c->increaseValues);
  return values;
}

}  // namespace game::test
