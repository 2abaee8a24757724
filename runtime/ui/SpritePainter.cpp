#include "runtime/ui/SpritePainter.h"

#include <memory>

namespace rt {

void SpritePainter::add(const std::vector<SpriteRef>& sprites) {
  for (const SpriteRef& sprite : sprites) {
    if (!sprite || sprite->isPainted()) continue;
    // The job holds the sprite weakly: one that goes before its turn is
    // skipped, and the painter keeps none alive.
    std::weak_ptr<const Sprite> weak = sprite;
    work_.add(sprite->id(), [weak] {
      if (std::shared_ptr<const Sprite> s = weak.lock()) s->pixels();  // paints once, any thread
    });
  }
  work_.notify();
}

}  // namespace rt
