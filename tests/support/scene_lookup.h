// Looking objects up in a scene the way the screen tests need: by name below
// a screen, shown or not.
#pragma once

#include <string_view>

#include "runtime/scene/SceneObject.h"

namespace game::test {

// The first object named `name` at or below `root`, active or not.
inline rt::SceneObject* findUnder(rt::SceneObject* root, std::string_view name) {
  if (!root) return nullptr;
  if (root->name() == name) return root;
  for (size_t i = 0; i < root->childCount(); ++i)
    if (rt::SceneObject* o = findUnder(root->child(i), name)) return o;
  return nullptr;
}

// The object is there and active in the hierarchy (on screen, for a control).
inline bool shown(const rt::SceneObject* o) { return o && o->activeInHierarchy(); }
inline bool shown(const rt::Ref<rt::SceneObject>& o) { return shown(o.get()); }

}  // namespace game::test
