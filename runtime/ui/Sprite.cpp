/*
 * Holds RGBA8 pixels that are either filled at construction or painted on first access. Every
 * pixel read goes through painted(), which runs a deferred sprite's painter once and then returns
 * the stored bytes. Copies force that painting and take a fresh id, so an id stands for one image.
 */
#include "runtime/ui/Sprite.h"

#include <atomic>
#include <cassert>
#include <stdexcept>

namespace rt {

namespace {
void checkSide(const std::string& name, const char* what, int side) {
  if (side < 1 || side > Sprite::kMaxSide)
    throw std::invalid_argument("sprite \"" + name + "\": " + what + " " + std::to_string(side) +
                                " is not in 1.." + std::to_string(Sprite::kMaxSide));
}
}  // namespace

uint64_t Sprite::nextId() {
  static std::atomic<uint64_t> counter{0};
  // Incrementing first makes 1 the lowest id and leaves 0 for a sprite without one; the atomic
  // keeps ids distinct across threads.
  return ++counter;
}

Sprite::Sprite(std::string name, int width, int height)
    : name_(std::move(name)), width_(width), height_(height), id_(nextId()) {
  // Checked before the sizes are cast to size_t, where a negative side would become huge.
  checkSide(name_, "width", width);
  checkSide(name_, "height", height);
  pixels_.assign(size_t(width) * size_t(height) * 4, 0);
}

Sprite::Sprite(std::string name, int width, int height, std::vector<uint8_t> rgba)
    : name_(std::move(name)), width_(width), height_(height), id_(nextId()) {
  checkSide(name_, "width", width);
  checkSide(name_, "height", height);
  size_t expected = size_t(width) * size_t(height) * 4;
  if (rgba.size() != expected)
    throw std::invalid_argument("sprite \"" + name_ + "\": " + std::to_string(rgba.size()) +
                                " bytes of pixels, " + std::to_string(expected) + " expected for " +
                                std::to_string(width) + " x " + std::to_string(height) + " RGBA8");
  pixels_ = std::move(rgba);
}

std::shared_ptr<const Sprite> Sprite::deferred(std::string name, int width, int height,
                                               Painter paint) {
  checkSide(name, "width", width);
  checkSide(name, "height", height);
  // The default constructor is private and out of make_shared's reach, so a blank sprite is built
  // here and moved in.
  auto sprite = std::make_shared<Sprite>(Sprite{});
  sprite->name_ = std::move(name);
  sprite->width_ = width;
  sprite->height_ = height;
  sprite->id_ = nextId();
  sprite->deferred_ = std::make_shared<Deferred>();
  sprite->deferred_->paint = std::move(paint);
  return sprite;
}

std::vector<uint8_t>& Sprite::painted() const {
  if (deferred_) {
    std::call_once(deferred_->once, [this] {
      // The painter gets a separate, non-deferred sprite: its pixel calls would otherwise re-enter
      // this once flag. If it throws, the flag stays unset and the next read tries again.
      Sprite canvas(name_, width_, height_);
      if (deferred_->paint) deferred_->paint(canvas);
      pixels_ = std::move(canvas.pixels_);
      deferred_->paint = nullptr;  // what it captured is no longer needed
      deferred_->done.store(true, std::memory_order_release);
    });
  }
  return pixels_;
}

Sprite::Sprite(const Sprite& other)
    : name_(other.name_),
      width_(other.width_),
      height_(other.height_),
      id_(nextId()),
      pixels_(other.painted()) {}

Sprite& Sprite::operator=(const Sprite& other) {
  if (this == &other) return *this;
  name_ = other.name_;
  width_ = other.width_;
  height_ = other.height_;
  pixels_ = other.painted();
  // Drops this sprite's own pending painter, which would otherwise overwrite the copied pixels on
  // the next read.
  deferred_.reset();
  id_ = nextId();  // different pixels under an old id would fool texture caches
  return *this;
}

uint8_t* Sprite::pixel(int x, int y) {
  assert(x >= 0 && y >= 0 && x < width_ && y < height_);
  // In a sprite 4 wide, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
  return painted().data() + (size_t(y) * size_t(width_) + size_t(x)) * 4;
}

const uint8_t* Sprite::pixel(int x, int y) const {
  assert(x >= 0 && y >= 0 && x < width_ && y < height_);
  return painted().data() + (size_t(y) * size_t(width_) + size_t(x)) * 4;
}

Color Sprite::colorAt(int x, int y) const {
  const uint8_t* p = pixel(x, y);
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

}  // namespace rt
