// SpriteTextureCache: the GPU texture of every sprite drawn so far, uploaded
// once per sprite id (sprites never change once shared, see Sprite.h) and
// freed once the sprite is gone. Needs a current OpenGL ES 3.0 context.
#pragma once

#include <GLES3/gl3.h>

#include <memory>
#include <unordered_map>

#include "runtime/ui/Sprite.h"

namespace rt {

class SpriteTextureCache {
 public:
  SpriteTextureCache();
  ~SpriteTextureCache();
  SpriteTextureCache(const SpriteTextureCache&) = delete;
  SpriteTextureCache& operator=(const SpriteTextureCache&) = delete;

  // The sprite's texture; a 1 x 1 white texture for no sprite.
  GLuint get(const SpriteRef& sprite);
  GLuint white() const { return white_; }
  bool contains(const Sprite& sprite) const { return entries_.count(sprite.id()) != 0; }
  // The sprite a texture of this cache was made from; nullptr when it is
  // gone or the texture is not one of them.
  SpriteRef spriteOf(GLuint texture) const;
  void collectGarbage();
  size_t uploads() const { return uploads_; }

 private:
  struct Entry {
    GLuint texture;
    std::weak_ptr<const Sprite> source;
  };
  std::unordered_map<uint64_t, Entry> entries_;
  GLuint white_ = 0;
  size_t uploads_ = 0;
};

}  // namespace rt
