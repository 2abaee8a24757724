#include "runtime/render/CanvasPass.h"

#include <algorithm>
#include <cmath>

#include "runtime/render/MeshRenderer.h"
#include "runtime/render/gl_shaders.h"
#include "runtime/render/text_layout.h"
#include "runtime/scene/Log.h"
#include "runtime/scene/SceneObject.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"

namespace rt {

namespace {

uint8_t toByte(float v) { return uint8_t(clamp01(v) * 255.0f + 0.5f); }

constexpr float kKindImage = 0;
constexpr float kKindGlyph = 1;

// Overlap with some area; rectangles that only touch do not overlap (the
// pieces of one rounded rectangle share their edges).
bool overlaps(const Rect& a, const Rect& b) {
  constexpr float e = 0.01f;
  return a.x + e < b.x + b.width && b.x + e < a.x + a.width && a.y + e < b.y + b.height &&
         b.y + e < a.y + a.height;
}

void growBounds(Rect& r, bool& empty, float x, float y) {
  if (empty) {
    r = {x, y, 0, 0};
    empty = false;
    return;
  }
  float x1 = std::max(r.x + r.width, x), y1 = std::max(r.y + r.height, y);
  r.x = std::min(r.x, x);
  r.y = std::min(r.y, y);
  r.width = x1 - r.x;
  r.height = y1 - r.y;
}

void addQuad(std::vector<Vec2>& out, float x0, float y0, float x1, float y1) {
  if (x1 <= x0 || y1 <= y0) return;
  out.insert(out.end(), {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}});
}

}  // namespace

CanvasPass::~CanvasPass() {
  if (buffer_) glDeleteBuffers(1, &buffer_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (atlasTexture_) glDeleteTextures(1, &atlasTexture_);
}

bool CanvasPass::init(std::string* error) {
  if (!richProgram_.build("interface", shaders::kUiVertex, shaders::kUiFragment, error)) return false;
  if (!solidProgram_.build("interface (solid)", shaders::kUiVertex, shaders::kUiSolidFragment, error))
    return false;
  richCanvasSize_ = richProgram_.uniform("u_canvasSize");
  solidCanvasSize_ = solidProgram_.uniform("u_canvasSize");
  richProgram_.use();
  glUniform1i(richProgram_.uniform("u_sprite"), 0);
  glUniform1i(richProgram_.uniform("u_atlas"), 1);

  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &buffer_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  auto attrib = [](GLuint index, GLint n, GLenum type, bool normalized, size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, n, type, normalized ? GL_TRUE : GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offset));
  };
  attrib(0, 2, GL_FLOAT, false, offsetof(Vertex, x));
  attrib(1, 2, GL_FLOAT, false, offsetof(Vertex, u));
  attrib(2, 4, GL_UNSIGNED_BYTE, true, offsetof(Vertex, rgba));
  attrib(3, 2, GL_FLOAT, false, offsetof(Vertex, localX));
  attrib(4, 4, GL_FLOAT, false, offsetof(Vertex, halfWidth));
  glBindVertexArray(0);

  glGenTextures(1, &atlasTexture_);
  glBindTexture(GL_TEXTURE_2D, atlasTexture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, GlyphAtlas::kSide, GlyphAtlas::kSide, 0, GL_RED,
               GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return true;
}

// ---------------------------------------------------------------- batches

void CanvasPass::emitTriangles(std::vector<Vertex>& out, const Piece& p, const Vec2* points,
                               size_t count, float dropY, Rect& bounds) {
  bool empty = true;
  const Rect& uv = p.uvRect;
  for (size_t i = 0; i < count; ++i) {
    Vec2 q = points[i];
    Vec3 at = p.m->transformPoint({q.x, q.y - dropY, 0});
    growBounds(bounds, empty, at.x, at.y);
    out.push_back(Vertex{at.x, at.y, (q.x - uv.x) / uv.width, (q.y - uv.y) / uv.height,
                         {p.rgba[0], p.rgba[1], p.rgba[2], p.rgba[3]}, q.x - p.center.x, q.y - p.center.y,
                         p.half.x, p.half.y, p.radius, kKindImage});
  }
}

void CanvasPass::addSolid(const Piece& p, const Vec2* points, size_t count, float dropY,
                          CanvasPassStats& stats) {
  if (count == 0) return;
  size_t start = solid_.size();
  Rect bounds;
  emitTriangles(solid_, p, points, count, dropY, bounds);
  for (const Rect& r : richBounds_) {
    if (!overlaps(r, bounds)) continue;
    // It must cover what the rich batch drew before it: new layer.
    std::vector<Vertex> moved(solid_.begin() + long(start), solid_.end());
    solid_.resize(start);
    flushLayer(stats);
    solid_ = std::move(moved);
    break;
  }
  if (p.rgba[3] < 255) solidOpaque_ = false;
}

void CanvasPass::addRich(const Piece& p, const Vec2* points, size_t count, float dropY, GLuint texture,
                         CanvasPassStats& stats) {
  if (count == 0) return;
  if (texture && richTexture_ && texture != richTexture_) flushLayer(stats);
  if (texture) richTexture_ = texture;
  Rect bounds;
  emitTriangles(rich_, p, points, count, dropY, bounds);
  richBounds_.push_back(bounds);
}

void CanvasPass::flushLayer(CanvasPassStats& stats) {
  if (!solid_.empty()) {
    solidProgram_.use();
    // Opaque plain colour needs no blending: it only writes.
    if (solidOpaque_)
      glDisable(GL_BLEND);
    else
      glEnable(GL_BLEND);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(solid_.size() * sizeof(Vertex)), solid_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(solid_.size()));
    ++stats.batches;
  }
  if (!rich_.empty()) {
    if (atlas_ && atlas_->dirtyBottom() > atlas_->dirtyTop()) {
      // Glyphs added since the last upload: send the changed rows.
      glActiveTexture(GL_TEXTURE1);
      glBindTexture(GL_TEXTURE_2D, atlasTexture_);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      int top = atlas_->dirtyTop();
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, top, GlyphAtlas::kSide, atlas_->dirtyBottom() - top, GL_RED,
                      GL_UNSIGNED_BYTE, atlas_->pixels().data() + size_t(top) * GlyphAtlas::kSide);
      atlas_->markUploaded();
      glActiveTexture(GL_TEXTURE0);
    }
    richProgram_.use();
    glEnable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, richTexture_ ? richTexture_ : sprites_.white());
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(rich_.size() * sizeof(Vertex)), rich_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(rich_.size()));
    ++stats.batches;
  }
  solid_.clear();
  rich_.clear();
  richBounds_.clear();
  solidOpaque_ = true;
  richTexture_ = 0;
}

void CanvasPass::applyClip() {
  if (!clipped_) {
    glDisable(GL_SCISSOR_TEST);
    return;
  }
  float x0 = std::floor(clip_.x * scale_), y0 = std::floor(clip_.y * scale_);
  float x1 = std::ceil((clip_.x + clip_.width) * scale_), y1 = std::ceil((clip_.y + clip_.height) * scale_);
  glEnable(GL_SCISSOR_TEST);
  glScissor(GLint(x0), GLint(y0), GLsizei(std::max(0.0f, x1 - x0)), GLsizei(std::max(0.0f, y1 - y0)));
}

// ---------------------------------------------------------------- the walk

void CanvasPass::draw(Canvas& canvas, const Lighting& lighting, Log& log, CanvasPassStats& stats) {
  collectUiNodes(canvas, nodes_);
  if (nodes_.empty()) return;
  canvasSize_ = canvas.size();
  scale_ = canvas.scaleFactor();
  lighting_ = &lighting;
  depthCleared_ = false;
  ortho_ = Mat4::orthographic(0, canvasSize_.x, 0, canvasSize_.y, -Canvas::kDepthRange, Canvas::kDepthRange);
  clipped_ = false;

  auto beginQuads = [&] {
    for (auto [program, slot] : {std::pair{&richProgram_, richCanvasSize_}, std::pair{&solidProgram_, solidCanvasSize_}}) {
      program->use();
      glUniform2f(slot, canvasSize_.x, canvasSize_.y);
    }
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);  // fills and mirrored widgets come in either winding
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, atlasTexture_);
    glActiveTexture(GL_TEXTURE0);
  };
  glDisable(GL_SCISSOR_TEST);
  beginQuads();

  for (const UiNode& node : nodes_) {
    for (const auto& c : node.object->components()) {
      Component* comp = c.get();
      if (comp->isBeingDestroyed() || !comp->enabled()) continue;
      auto* image = dynamic_cast<const Image*>(comp);
      auto* text = image ? nullptr : dynamic_cast<const Text*>(comp);
      auto* mesh = image || text ? nullptr : dynamic_cast<const MeshRenderer*>(comp);
      if (!image && !text && !mesh) continue;
      if (node.clipped != clipped_ || (node.clipped && !(node.clip == clip_))) {
        flushLayer(stats);
        clipped_ = node.clipped;
        clip_ = node.clip;
        applyClip();
      }
      if (image && node.rect) {
        addImage(node, *image, stats);
      } else if (text && node.rect) {
        addText(node, *text, log, stats);
      } else if (mesh) {
        flushLayer(stats);
        drawMesh(node, *mesh, stats);
        beginQuads();
      }
    }
  }
  flushLayer(stats);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

void CanvasPass::addImage(const UiNode& node, const Image& image, CanvasPassStats& stats) {
  Color color = image.drawColor(node.alpha);
  bool edge = image.showsBottomEdge();
  if (color.a <= 0 && !edge) return;
  Rect r = node.rect->rect();
  if (image.preserveAspect() && image.sprite() && r.width > 0 && r.height > 0) {
    float aspect = float(image.sprite()->width()) / float(image.sprite()->height());
    if (r.width / r.height > aspect) {
      float w = r.height * aspect;
      r = {r.x + (r.width - w) * 0.5f, r.y, w, r.height};
    } else {
      float h = r.width / aspect;
      r = {r.x, r.y + (r.height - h) * 0.5f, r.width, h};
    }
  }
  if (r.width <= 0 || r.height <= 0) return;
  image.fillTriangles(r, fill_);
  if (fill_.empty()) return;
  ++stats.images;

  GLuint texture = image.sprite() ? sprites_.get(image.sprite()) : 0;
  if (edge) {
    // The darker edge: the same shape, lower, behind the face.
    Color e = image.bottomEdgeColor();
    e.a = clamp01(e.a * node.alpha * image.tint().a * image.color().a);
    if (e.a > 0) addImageShape(node, image, r, image.bottomEdge(), e, 0, stats);
  }
  if (color.a > 0) addImageShape(node, image, r, 0, color, texture, stats);
}

void CanvasPass::addImageShape(const UiNode& node, const Image& image, const Rect& r, float dropY,
                               Color color, GLuint texture, CanvasPassStats& stats) {
  Piece p;
  p.m = &node.drawMatrix;
  p.uvRect = r;
  p.center = r.center();
  p.half = {r.width * 0.5f, r.height * 0.5f};
  p.radius = std::min(image.cornerRadius(), std::min(p.half.x, p.half.y));
  p.rgba[0] = toByte(color.r);
  p.rgba[1] = toByte(color.g);
  p.rgba[2] = toByte(color.b);
  p.rgba[3] = toByte(color.a);
  if (p.radius < 0.5f) p.radius = 0;

  if (texture) {
    addRich(p, fill_.data(), fill_.size(), dropY, texture, stats);
  } else if (p.radius == 0) {
    addSolid(p, fill_.data(), fill_.size(), dropY, stats);
  } else if (image.type() == Image::Type::Simple || image.fillAmount() >= 1) {
    // Nine pieces: only the four corners need the rounded-corner shader.
    float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height, k = p.radius;
    std::vector<Vec2> middle, corners;
    addQuad(middle, x0, y0 + k, x1, y1 - k);
    addQuad(middle, x0 + k, y0, x1 - k, y0 + k);
    addQuad(middle, x0 + k, y1 - k, x1 - k, y1);
    addQuad(corners, x0, y0, x0 + k, y0 + k);
    addQuad(corners, x1 - k, y0, x1, y0 + k);
    addQuad(corners, x0, y1 - k, x0 + k, y1);
    addQuad(corners, x1 - k, y1 - k, x1, y1);
    addSolid(p, middle.data(), middle.size(), dropY, stats);
    addRich(p, corners.data(), corners.size(), dropY, sprites_.white(), stats);
  } else {
    addRich(p, fill_.data(), fill_.size(), dropY, sprites_.white(), stats);
  }
}

void CanvasPass::addText(const UiNode& node, const Text& text, Log& log, CanvasPassStats& stats) {
  if (text.text().empty()) return;
  Color color = text.drawColor(node.alpha);
  if (color.a <= 0) return;
  if (!font_ || !atlas_) {
    if (!warnedNoFont_) log.warning("render: no font loaded, texts are not drawn");
    warnedNoFont_ = true;
    return;
  }
  TextLayoutRequest rq;
  rq.text = text.text();
  rq.fontSize = text.fontSize();
  rq.minFontSize = text.minFontSize();
  rq.lineSpacing = text.lineSpacing();
  rq.alignment = text.alignment();
  rq.overflow = text.overflow();
  rq.rect = node.rect->rect();
  TextLayout layout = layoutText(*font_, rq);
  if (layout.glyphs.empty()) return;
  const float size = layout.fontSize;
  const Mat4& m = node.drawMatrix;
  Rect bounds;
  bool empty = true;

  auto emit = [&](Color c, Vec2 offset, float softness) {
    uint8_t k[4] = {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)};
    for (const PlacedGlyph& g : layout.glyphs) {
      const GlyphAtlas::Glyph& a = atlas_->glyph(g.codePoint);
      if (!a.visible) continue;
      float x0 = g.x + a.left * size + offset.x, x1 = g.x + a.right * size + offset.x;
      float y0 = g.baseline + a.bottom * size + offset.y, y1 = g.baseline + a.top * size + offset.y;
      Vec3 p00 = m.transformPoint({x0, y0, 0}), p10 = m.transformPoint({x1, y0, 0});
      Vec3 p11 = m.transformPoint({x1, y1, 0}), p01 = m.transformPoint({x0, y1, 0});
      for (Vec3 q : {p00, p10, p11, p01}) growBounds(bounds, empty, q.x, q.y);
      auto vtx = [&](Vec3 q, float u, float v) {
        return Vertex{q.x, q.y, u, v, {k[0], k[1], k[2], k[3]}, 0, 0, 0, 0, softness, kKindGlyph};
      };
      // Atlas rows run top to bottom: v0 is the glyph's top.
      Vertex bl = vtx(p00, a.u0, a.v1), br = vtx(p10, a.u1, a.v1);
      Vertex tr = vtx(p11, a.u1, a.v0), tl = vtx(p01, a.u0, a.v0);
      rich_.insert(rich_.end(), {bl, br, tr, bl, tr, tl});
      ++stats.glyphs;
    }
  };
  const TextShadow& shadow = text.shadow();
  if (shadow.enabled && shadow.color.a > 0) {
    Color sc = shadow.color;
    sc.a = clamp01(sc.a * color.a);
    // Blur radius in canvas units -> distance-field units (0.5 spans one spread).
    float soft = std::clamp(shadow.softness / size / GlyphAtlas::spreadEm() * 0.5f, 0.0f, 0.5f);
    emit(sc, shadow.offset, soft);
  }
  emit(color, {0, 0}, 0);
  if (!empty) richBounds_.push_back(bounds);
  if (atlas_->full() && !warnedAtlasFull_) {
    log.warning("render: the glyph atlas is full; further new glyphs are not drawn");
    warnedAtlasFull_ = true;
  }
}

void CanvasPass::drawMesh(const UiNode& node, const MeshRenderer& r, CanvasPassStats& stats) {
  if (!r.mesh || !r.material) return;
  const GpuMeshCache::Entry* e = meshes_.get(r.mesh);
  if (!e) return;
  if (!depthCleared_) {
    // Models of this canvas sort among themselves only, never against the scene.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    if (clipped_) glEnable(GL_SCISSOR_TEST);
    depthCleared_ = true;
  }
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  if (r.material->isTransparent()) {
    glEnable(GL_BLEND);
    if (r.material->blend == BlendMode::Additive)
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    else
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
  } else {
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  }
  meshPass_.begin(ortho_, {0, 0, -1, 0}, *lighting_);
  meshPass_.draw(*e, node.drawMatrix, *r.material);
  meshPass_.end();
  glDepthMask(GL_TRUE);
  ++stats.meshes;
}

}  // namespace rt
