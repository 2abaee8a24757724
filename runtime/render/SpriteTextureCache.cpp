/*
 * Uploads a sprite's pixels on the first request for its id and returns that same texture
 * afterwards. Entries hold their sprites weakly, so the cache keeps none alive. A texture
 * therefore outlives its sprite until collectGarbage or the destructor deletes it.
 */
#include "runtime/render/SpriteTextureCache.h"

namespace rt {

namespace {

GLuint makeTexture(int w, int h, const void* rgba) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  // The default minification filter reads mipmaps; with only level 0 uploaded, the texture would
  // be incomplete without this.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t;
}

}  // namespace

SpriteTextureCache::SpriteTextureCache() {
  const unsigned char white[4] = {255, 255, 255, 255};
  white_ = makeTexture(1, 1, white);
}

SpriteTextureCache::~SpriteTextureCache() {
  for (auto& [id, e] : entries_) glDeleteTextures(1, &e.texture);
  glDeleteTextures(1, &white_);
}

GLuint SpriteTextureCache::get(const SpriteRef& sprite) {
  // The upload reads width * height * 4 bytes, so a 2 x 2 sprite with fewer than 16 gets white
  // instead.
  if (!sprite || sprite->pixels().size() < size_t(sprite->width()) * size_t(sprite->height()) * 4)
    return white_;
  auto it = entries_.find(sprite->id());
  if (it != entries_.end()) return it->second.texture;
  GLuint t = makeTexture(sprite->width(), sprite->height(), sprite->pixels().data());
  ++uploads_;
  entries_.emplace(sprite->id(), Entry{t, sprite});
  return t;
}

SpriteRef SpriteTextureCache::spriteOf(GLuint texture) const {
  // A linear search by texture name; white_ is not in entries_, so it yields nullptr.
  for (const auto& [id, e] : entries_)
    if (e.texture == texture) return e.source.lock();
  return nullptr;
}

void SpriteTextureCache::collectGarbage() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.source.expired()) {
      glDeleteTextures(1, &it->second.texture);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace rt
