/*
 * Turns each unmade clip into a job keyed by its address, holding its ClipPtr.
 */
#include "runtime/audio/ClipMaker.h"

#include <cstdint>

namespace rt {

void ClipMaker::add(std::span<const ClipPtr> clips) {
  for (const ClipPtr& clip : clips)
    if (clip && !clip->isMade())
      work_.add(reinterpret_cast<uintptr_t>(clip.get()), [clip] { clip->make(); });
  work_.notify();
}

}  // namespace rt
