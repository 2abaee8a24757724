/*
 * Finds the World's hook table, falling back to one empty table shared by all Worlds.
 */
#include "game/core/play_events.h"

namespace game {

const PlayEvents& playEvents(rt::World& world) {
  static const PlayEvents kUnwired{world};
  const PlayEvents* wired = world.findSystem<PlayEvents>();
  return wired ? *wired : kUnwired;
}

}  // namespace game
