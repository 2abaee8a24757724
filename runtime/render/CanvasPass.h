// CanvasPass: draws one canvas by walking its tree in pre-order (collectUiNodes):
// images (sprites, rounded corners, fills, bottom edges), texts (distance-
// field glyphs with an optional soft shadow) and meshes placed under the
// canvas (lit, in an orthographic view in canvas units). Quads are batched
// until the texture, the clip rectangle or a mesh breaks the batch. Needs a
// current OpenGL ES 3.0 context.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/render/GlProgram.h"
#include "runtime/render/GlyphAtlas.h"
#include "runtime/render/GpuMeshCache.h"
#include "runtime/render/Lighting.h"
#include "runtime/render/MeshPass.h"
#include "runtime/render/SpriteTextureCache.h"
#include "runtime/ui/ui_tree.h"

namespace rt {

class Canvas;
class Image;
class Log;
class MeshRenderer;
class Text;

struct CanvasPassStats {
  int batches = 0;
  int images = 0;
  int glyphs = 0;
  int meshes = 0;
};

class CanvasPass {
 public:
  CanvasPass(SpriteTextureCache& sprites, GpuMeshCache& meshes, MeshPass& meshPass)
      : sprites_(sprites), meshes_(meshes), meshPass_(meshPass) {}
  ~CanvasPass();
  bool init(std::string* error);
  // The font may be missing (texts are then skipped, with one warning).
  void setFont(const Font* font, GlyphAtlas* atlas) {
    font_ = font;
    atlas_ = atlas;
  }

  // Draws the canvas over what is in the framebuffer (width x height pixels).
  void draw(Canvas& canvas, int width, int height, const Lighting& lighting, Log& log,
            CanvasPassStats& stats);

 private:
  struct Vertex {
    float x, y, u, v;
    uint8_t rgba[4];
    float localX, localY;
    float halfWidth, halfHeight, radius, kind;
  };
  void addImage(const UiNode& node, const Image& image, CanvasPassStats& stats);
  void addText(const UiNode& node, const Text& text, Log& log, CanvasPassStats& stats);
  void drawMesh(const UiNode& node, const MeshRenderer& renderer, CanvasPassStats& stats);
  void setClip(const UiNode& node);
  void flush(CanvasPassStats& stats);
  void beginQuads();

  SpriteTextureCache& sprites_;
  GpuMeshCache& meshes_;
  MeshPass& meshPass_;
  const Font* font_ = nullptr;
  GlyphAtlas* atlas_ = nullptr;
  GlProgram program_;
  GLint canvasSizeUniform_ = -1;
  GLuint vao_ = 0, buffer_ = 0, atlasTexture_ = 0;
  bool warnedNoFont_ = false, warnedAtlasFull_ = false;

  // Per canvas being drawn.
  std::vector<UiNode> nodes_;
  std::vector<Vertex> vertices_;
  std::vector<Vec2> fill_;
  GLuint texture_ = 0;
  bool clipped_ = false;
  Rect clip_;
  Vec2 canvasSize_{};
  float scale_ = 1;
  int width_ = 0, height_ = 0;
  Mat4 ortho_;
  const Lighting* lighting_ = nullptr;
  bool depthCleared_ = false;
};

}  // namespace rt
