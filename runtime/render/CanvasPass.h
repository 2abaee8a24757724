// CanvasPass: draws the canvases by walking each tree in pre-order
// (collectUiNodes): images (sprites, rounded corners, fills, bottom edges),
// texts (distance-field glyphs with an optional soft shadow) and meshes
// placed under a canvas (lit, in an orthographic view in canvas units).
// Needs a current OpenGL ES 3.0 context.
//
// Cost on a software rasteriser is mostly per pixel, so every piece goes to
// the cheapest of four programs that can draw it: plain colour (panel
// middles, bars, dim layers), rounded corners, sprites, and glyphs. A layer
// holds one batch of each and draws them in that order; a piece that would
// land under a piece already in a later batch of the layer starts a new
// layer, so the result is exactly the tree's painter's order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/render/GlProgram.h"
#include "runtime/render/GlyphAtlas.h"
#include "runtime/render/GpuMeshCache.h"
#include "runtime/render/Lighting.h"
#include "runtime/render/MeshPass.h"
#include "runtime/render/SceneRegions.h"
#include "runtime/render/SpriteTextureCache.h"
#include "runtime/render/StreamBufferPool.h"
#include "runtime/ui/ui_tree.h"

namespace rt {

class Canvas;
class Image;
class Log;
class MeshRenderer;
class Text;
struct SoftwareFrame;

struct CanvasPassStats {
  int batches = 0;  // draw calls for quads
  int images = 0;
  int glyphs = 0;
  int meshes = 0;
};

class CanvasPass {
 public:
  CanvasPass(SpriteTextureCache& sprites, GpuMeshCache& meshes, MeshPass& meshPass,
             StreamBufferPool& streams)
      : sprites_(sprites), meshes_(meshes), meshPass_(meshPass), streams_(streams) {}
  ~CanvasPass();
  bool init(std::string* error);
  // The font may be missing (texts are then skipped, with one warning).
  void setFont(const Font* font, GlyphAtlas* atlas) {
    font_ = font;
    atlas_ = atlas;
  }

  // A frame: prepare() every canvas in draw order (walks its tree and
  // uploads its geometry), drawPrepared(kBehindScene) and drawOccluders()
  // before the 3D scene, then drawPrepared(kOverScene) over it.
  enum Layer { kBehindScene, kOverScene };
  void beginFrame() { prepared_ = 0; }
  // The framebuffer that the next draws go to: its height in pixels, and
  // whether the picture is stored upside down in it (see SceneTarget).
  void setTarget(int height, bool flipsY) {
    targetHeight_ = height;
    flipsY_ = flipsY;
  }
  void prepare(Canvas& canvas, Layer layer, Log& log, CanvasPassStats& stats);
  // Sets the depth under opaque plain-colour pieces over the scene to
  // `depth` (the nearest the scene will use), so the 3D scene skips the
  // pixels the interface will cover anyway. Worth its own cost only when
  // those pieces cover much of the screen (a full-screen menu), see
  // occludedPixels(). Leaves the depth range set to `depth`.
  void drawOccluders(float depth);
  // Window pixels that opaque plain-colour pieces over the scene cover this
  // frame (overlaps counted twice).
  double occludedPixels() const;
  // The largest rectangle of window pixels (rows from the bottom) that one
  // opaque plain-colour piece over the scene fills this frame: nothing of
  // the scene shows there. Empty when there is none.
  PixelRect largestCoveredRect() const;
  // Draws the prepared canvases of one layer, in order. Behind the scene,
  // the depth that models under those canvases wrote is cleared afterwards,
  // so the scene sorts against itself only.
  void drawPrepared(Layer layer, const Lighting& lighting, CanvasPassStats& stats);
  // The message of a program that could not be built since the last call
  // (empty when none failed).
  std::string takeError();

  // Whether prepare() keeps a copy of each canvas's geometry in main memory,
  // for paintInSoftware().
  void keepGeometryInMemory(bool keep) { keepGeometry_ = keep; }
  // Paints the prepared canvases (behind the scene, then over it) into
  // `frame`, which starts cleared, without the GL (see SoftwareFrame.h and
  // canvas_software_paint.cpp). False when a piece cannot be painted there
  // (no geometry kept, a sprite or model no longer cached): draw with the GL.
  bool paintInSoftware(SoftwareFrame& frame, const Lighting& lighting) const;

 private:
  struct Vertex {
    float x, y, u, v;
    uint8_t rgba[4];
    float localX, localY;                 // window pixels from the shape's centre
    float halfWidth, halfHeight, radius;  // rounded shape, window pixels (a glyph: 0, coverage scale, offset)
  };
  // A piece of a widget in its own space, placed by `m` into canvas units.
  struct Piece {
    const Mat4* m;
    Rect uvRect;         // the widget rectangle that maps to uv 0..1
    Vec2 center, half;   // the rounded shape (local units)
    float radius;
    uint8_t rgba[4];
  };
  // Kinds of piece, in the order a layer draws them: opaque plain colour
  // first (it only writes, and nothing of its layer is under it), then
  // blended plain colour, rounded corners, sprites, glyphs of a translucent
  // colour (shadows, fading text) and glyphs of an opaque one.
  enum Kind { kOpaque, kSolid, kRounded, kSprite, kGlyph, kOpaqueColourGlyph, kKindCount };
  // The programs: both plain kinds share one.
  static constexpr int kProgramCount = kKindCount - 1;
  static int programOf(int kind) { return kind == kOpaque ? 0 : kind - 1; }
  static bool isGlyph(int kind) { return kind == kGlyph || kind == kOpaqueColourGlyph; }
  struct Batch {
    std::vector<Vertex> vertices;
    std::vector<Rect> bounds;  // canvas-space bounds of the pieces, for overlap tests
  };

  // A draw recorded during the walk, run once the geometry is uploaded.
  struct Command {
    bool isMesh = false;
    int kind = kSolid;             // quads
    GLint first = 0;               // quads: vertex range
    GLsizei count = 0;
    bool blend = true;
    GLuint texture = 0;
    const GpuMeshCache::Entry* mesh = nullptr;  // models
    const Material* material = nullptr;
    Mat4 model;
    bool clipped = false;          // the scissor rectangle, window pixels
    int sx = 0, sy = 0, sw = 0, sh = 0;
  };

  // One canvas of this frame, ready to draw.
  struct Prepared {
    std::vector<Command> commands;
    GLuint buffer = 0;
    Vec2 canvasSize;
    Mat4 ortho;
    double opaqueArea = 0;  // canvas units squared
    PixelRect covered;      // see largestCoveredRect()
    float scale = 1;
    Layer layer = kOverScene;
    bool hasMeshes = false;
    std::vector<Vertex> memoryVertices;  // see keepGeometryInMemory()
  };

  void addImage(const UiNode& node, const Image& image, CanvasPassStats& stats);
  void addImageShape(const UiNode& node, const Image& image, const Rect& r, float dropY, Color color,
                     GLuint texture, CanvasPassStats& stats);
  void addText(const UiNode& node, const Text& text, Log& log, CanvasPassStats& stats);
  void recordMesh(const UiNode& node, const MeshRenderer& renderer);
  void noteCovered(Rect canvasRect);

  // Places points of a piece into canvas units into pending_.
  void place(const Piece& p, const Vec2* points, size_t count, float dropY);
  // Moves pending_ into the batch of `kind` (`texture` for sprites).
  void commit(Kind kind, GLuint texture, bool opaque, CanvasPassStats& stats);
  // Turns the layer's batches into commands.
  void flushLayer(CanvasPassStats& stats);
  void setScissor(Command& c) const;
  void applyScissor(const Command& c) const;
  void setCanvasToClip(int program, const Prepared& p) const;
  // Builds program `k` at its first use, then binds it; false when it cannot be built.
  bool useProgram(int k);
  void bindGeometry(const Prepared& p);
  void execute(const Prepared& p, CanvasPassStats& stats);
  bool paintRowsInSoftware(SoftwareFrame& frame, const Lighting& lighting, int firstRow,
                           int endRow) const;
  bool paintMeshInSoftware(SoftwareFrame& frame, const Prepared& p, const Command& c,
                           const PixelRect& clip, const Lighting& lighting) const;

  SpriteTextureCache& sprites_;
  GpuMeshCache& meshes_;
  MeshPass& meshPass_;
  StreamBufferPool& streams_;
  const Font* font_ = nullptr;
  GlyphAtlas* atlas_ = nullptr;
  GlProgram programs_[kProgramCount];
  GLint toClipSlots_[kProgramCount] = {-1, -1, -1, -1, -1};
  std::string error_;
  int targetHeight_ = 0;
  bool flipsY_ = false;
  GLuint vao_ = 0, atlasTexture_ = 0;
  bool warnedNoFont_ = false, warnedAtlasFull_ = false;
  bool keepGeometry_ = false;

  // The layer being built, and the piece being made.
  Batch layer_[kKindCount];
  GLuint spriteTexture_ = 0;
  double opaqueArea_ = 0;
  PixelRect covered_;
  bool pendingFillsBounds_ = false;
  std::vector<Vertex> pending_;
  std::vector<Vertex> vertices_;  // every quad of the canvas, in command order
  std::vector<Command> commands_;
  std::vector<Prepared> preparedList_;  // this frame's canvases (the first prepared_)
  size_t prepared_ = 0;
  Rect pendingBounds_;

  // Per canvas being drawn.
  std::vector<UiNode> nodes_;
  std::vector<Vec2> fill_;
  std::vector<Vec2> scratch_;
  std::u32string glyphsNeeded_;
  bool clipped_ = false;
  Rect clip_;
  Vec2 canvasSize_{};
  float scale_ = 1;
  const Lighting* lighting_ = nullptr;
};

}  // namespace rt
