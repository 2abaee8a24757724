// CanvasPass: draws one canvas by walking its tree in pre-order (collectUiNodes):
// images (sprites, rounded corners, fills, bottom edges), texts (distance-
// field glyphs with an optional soft shadow) and meshes placed under the
// canvas (lit, in an orthographic view in canvas units). Needs a current
// OpenGL ES 3.0 context.
//
// Cost on a software rasteriser is mostly per pixel, so geometry is split by
// what a pixel needs: plain colour (panel middles, bars, dim layers) goes to a
// solid batch with a trivial shader; sprites, rounded corners and glyphs go to
// a rich batch. A layer holds one of each and draws solid first, then rich;
// a solid piece that would land on a rich piece already in the layer starts a
// new layer, so the result is exactly the tree's painter's order.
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
  int batches = 0;  // draw calls for quads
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

  // Draws the canvas over what is in the framebuffer.
  void draw(Canvas& canvas, const Lighting& lighting, Log& log, CanvasPassStats& stats);

 private:
  struct Vertex {
    float x, y, u, v;
    uint8_t rgba[4];
    float localX, localY;
    float halfWidth, halfHeight, radius, kind;
  };
  // A piece of a widget in its own space, placed by `m` into canvas units.
  struct Piece {
    const Mat4* m;
    Rect uvRect;         // the widget rectangle that maps to uv 0..1
    Vec2 center, half;   // the rounded shape (local units)
    float radius;
    uint8_t rgba[4];
  };
  void addImage(const UiNode& node, const Image& image, CanvasPassStats& stats);
  void addImageShape(const UiNode& node, const Image& image, const Rect& r, float dropY, Color color,
                     GLuint texture, CanvasPassStats& stats);
  void addText(const UiNode& node, const Text& text, Log& log, CanvasPassStats& stats);
  void drawMesh(const UiNode& node, const MeshRenderer& renderer, CanvasPassStats& stats);

  void emitTriangles(std::vector<Vertex>& out, const Piece& p, const Vec2* points, size_t count,
                     float dropY, Rect& bounds);
  void addSolid(const Piece& p, const Vec2* points, size_t count, float dropY, CanvasPassStats& stats);
  void addRich(const Piece& p, const Vec2* points, size_t count, float dropY, GLuint texture,
               CanvasPassStats& stats);
  void flushLayer(CanvasPassStats& stats);
  void applyClip();

  SpriteTextureCache& sprites_;
  GpuMeshCache& meshes_;
  MeshPass& meshPass_;
  const Font* font_ = nullptr;
  GlyphAtlas* atlas_ = nullptr;
  GlProgram richProgram_, solidProgram_;
  GLint richCanvasSize_ = -1, solidCanvasSize_ = -1;
  GLuint vao_ = 0, buffer_ = 0, atlasTexture_ = 0;
  bool warnedNoFont_ = false, warnedAtlasFull_ = false;

  // The layer being built.
  std::vector<Vertex> solid_, rich_;
  bool solidOpaque_ = true;
  std::vector<Rect> richBounds_;
  GLuint richTexture_ = 0;  // 0 while no piece of the rich batch needs a sprite

  // Per canvas being drawn.
  std::vector<UiNode> nodes_;
  std::vector<Vec2> fill_;
  bool clipped_ = false;
  Rect clip_;
  Vec2 canvasSize_{};
  float scale_ = 1;
  Mat4 ortho_;
  const Lighting* lighting_ = nullptr;
  bool depthCleared_ = false;
};

}  // namespace rt
