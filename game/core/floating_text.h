// FloatingText: the short popup messages ("No Internet", "Copied", "LEVEL
// COMPLETED") made from the template "textParent".
#pragma once

#include <string>

#include "runtime/math/math.h"
#include "runtime/scene/World.h"

namespace game {

// Where and how a FloatingText shows (see showFloatingText).
struct FloatingTextSpec {
  rt::SceneObject* parent = nullptr;
  std::string message;
  float scale = 1.0f;
  rt::Vec3 localPosition{};  // used unless useWorldPosition
  bool useWorldPosition = false;
  rt::Vec3 worldPosition{};
  float lifetime = 2.0f;  // seconds; <= 0 lives with the scene
};

// Makes the short popup message from the template "textParent".
rt::SceneObject* showFloatingText(rt::World& world, const FloatingTextSpec& spec);

}  // namespace game
