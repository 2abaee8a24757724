/*
 * Allocates and frees the pixel block behind a frame, as an anonymous mapping where sys/mman.h
 * exists and from the heap otherwise; reset drops the old block first, so a failed call leaves the
 * frame empty.
 */
#include "runtime/render/SoftwareFrame.h"

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#define RINGRISE_MAPPED_PIXELS 1
#else
#include <cstdlib>
#endif

namespace rt {

bool SoftwareFrame::reset(int w, int h, bool rowsFromTop) {
  release();
  const size_t pixels = size_t(w) * size_t(h);
  if (pixels == 0) return false;
#ifdef RINGRISE_MAPPED_PIXELS
  void* memory = mmap(nullptr, pixels * 4, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return false;
#else
  void* memory = std::malloc(pixels * 4);
  if (!memory) return false;
#endif
  bgra = static_cast<uint8_t*>(memory);
  mapped_ = pixels * 4;
  width = w;
  height = h;
  topDown = rowsFromTop;
  for (size_t i = 0; i < pixels; ++i) {
    uint8_t* p = bgra + i * 4;
    p[0] = p[1] = p[2] = 0;
    p[3] = 255;
  }
  return true;
}

void SoftwareFrame::release() {
  if (bgra) {
#ifdef RINGRISE_MAPPED_PIXELS
    // munmap needs the length as well as the address, which is why mapped_ keeps the byte count.
    munmap(bgra, mapped_);
#else
    std::free(bgra);
#endif
  }
  bgra = nullptr;
  mapped_ = 0;
  width = height = 0;
}

}  // namespace rt
