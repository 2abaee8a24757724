// Sprite: a CPU image in RGBA8 (straight, not premultiplied, alpha) that the
// interface draws. Rows run bottom to top (row 0 is the bottom edge, as the
// canvas and OpenGL textures are laid out), 4 bytes per pixel, no padding.
//
// A sprite is painted while it is a plain value (see sprite_paint.h) and then
// shared as std::shared_ptr<const Sprite>: from then on it never changes, so a
// renderer may cache its texture by id() for as long as it holds the pointer.
//
// A deferred sprite knows its size at once but is painted the first time its
// pixels are read (a renderer uploading it): a game can declare every picture
// it has at start-up and pay only for the ones that are shown.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/math/math.h"

namespace rt {

class Sprite {
 public:
  static constexpr int kMaxSide = 8192;

  // A fully transparent image. Throws std::invalid_argument for a side that
  // is not in 1..kMaxSide.
  Sprite(std::string name, int width, int height);
  // An image from existing pixels; `rgba` must hold width * height * 4 bytes
  // (std::invalid_argument otherwise).
  Sprite(std::string name, int width, int height, std::vector<uint8_t> rgba);

  using Painter = std::function<void(Sprite&)>;
  // A sprite whose `paint` runs on a blank width x height image the first
  // time its pixels are read. Same size checks as the constructor.
  static std::shared_ptr<const Sprite> deferred(std::string name, int width, int height,
                                                Painter paint);

  // A moved sprite keeps its id; a copy is a new image with a new id.
  Sprite(Sprite&&) noexcept = default;
  Sprite& operator=(Sprite&&) noexcept = default;
  Sprite(const Sprite& other);
  Sprite& operator=(const Sprite& other);

  const std::string& name() const { return name_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // Unique per image for the life of the process (never 0).
  uint64_t id() const { return id_; }
  // The size an Image takes from setNativeSize(): one canvas unit per pixel.
  Vec2 nativeSize() const { return {float(width_), float(height_)}; }

  // False for a deferred sprite whose pixels were never read (not painted yet).
  bool isPainted() const { return !deferred_ || deferred_->done.load(std::memory_order_acquire); }
  const std::vector<uint8_t>& pixels() const { return painted(); }
  std::vector<uint8_t>& pixels() { return painted(); }
  // The 4 bytes of pixel (x, y), row 0 at the bottom. No bounds check beyond
  // an assertion: callers iterate inside width() x height().
  uint8_t* pixel(int x, int y);
  const uint8_t* pixel(int x, int y) const;
  Color colorAt(int x, int y) const;

  // Convenience for the common last step of painting.
  static std::shared_ptr<const Sprite> share(Sprite&& sprite) {
    return std::make_shared<const Sprite>(std::move(sprite));
  }

 private:
  Sprite() = default;

  struct Deferred {
    std::once_flag once;
    Painter paint;
    std::atomic<bool> done{false};
  };

  static uint64_t nextId();
  // The pixels, painted first if the sprite is deferred.
  std::vector<uint8_t>& painted() const;

  std::string name_;
  int width_ = 0;
  int height_ = 0;
  uint64_t id_ = 0;
  // Set once at creation for a deferred sprite, never reset: the once flag
  // makes a first read from two threads safe.
  std::shared_ptr<Deferred> deferred_;
  mutable std::vector<uint8_t> pixels_;
};

using SpriteRef = std::shared_ptr<const Sprite>;

}  // namespace rt
