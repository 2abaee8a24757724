/*
 * Finds a screen's row by pointer; null leaves early, lest it match an unbuilt screen.
 */
#include "game/scene/screen_table.h"

namespace game {

const ScreenRow* screenRowOf(const UIManager& ui, const rt::SceneObject* object) {
  if (!object) return nullptr;
  for (const ScreenRow& row : kScreens)
    if ((ui.*row.field).get() == object) return &row;
  return nullptr;
}

}  // namespace game
