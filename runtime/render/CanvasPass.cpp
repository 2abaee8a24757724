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

}  // namespace

CanvasPass::~CanvasPass() {
  if (buffer_) glDeleteBuffers(1, &buffer_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (atlasTexture_) glDeleteTextures(1, &atlasTexture_);
}

bool CanvasPass::init(std::string* error) {
  if (!program_.build("interface", shaders::kUiVertex, shaders::kUiFragment, error)) return false;
  canvasSizeUniform_ = program_.uniform("u_canvasSize");
  program_.use();
  glUniform1i(program_.uniform("u_sprite"), 0);
  glUniform1i(program_.uniform("u_atlas"), 1);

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

void CanvasPass::beginQuads() {
  program_.use();
  glUniform2f(canvasSizeUniform_, canvasSize_.x, canvasSize_.y);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);  // fills and mirrored widgets come in either winding
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, atlasTexture_);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture_ ? texture_ : sprites_.white());
}

void CanvasPass::flush(CanvasPassStats& stats) {
  if (vertices_.empty()) return;
  if (atlas_ && atlas_->dirtyBottom() > atlas_->dirtyTop()) {
    // Glyphs added while building this batch: send the changed rows.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, atlasTexture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    int top = atlas_->dirtyTop();
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, top, GlyphAtlas::kSide, atlas_->dirtyBottom() - top, GL_RED,
                    GL_UNSIGNED_BYTE, atlas_->pixels().data() + size_t(top) * GlyphAtlas::kSide);
    atlas_->markUploaded();
    glActiveTexture(GL_TEXTURE0);
  }
  // Uploading a new sprite binds it: bind this batch's texture right before drawing.
  glBindTexture(GL_TEXTURE_2D, texture_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(Vertex)), vertices_.data(),
               GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices_.size()));
  vertices_.clear();
  ++stats.batches;
}

void CanvasPass::setClip(const UiNode& node) {
  bool same = node.clipped == clipped_ && (!node.clipped || node.clip == clip_);
  if (same) return;
  clipped_ = node.clipped;
  clip_ = node.clip;
}

void CanvasPass::draw(Canvas& canvas, int width, int height, const Lighting& lighting, Log& log,
                      CanvasPassStats& stats) {
  collectUiNodes(canvas, nodes_);
  if (nodes_.empty()) return;
  canvasSize_ = canvas.size();
  scale_ = canvas.scaleFactor();
  width_ = width;
  height_ = height;
  lighting_ = &lighting;
  depthCleared_ = false;
  ortho_ = Mat4::orthographic(0, canvasSize_.x, 0, canvasSize_.y, -Canvas::kDepthRange, Canvas::kDepthRange);
  texture_ = sprites_.white();
  clipped_ = false;
  glDisable(GL_SCISSOR_TEST);
  vertices_.clear();
  beginQuads();

  auto applyClip = [&] {
    if (!clipped_) {
      glDisable(GL_SCISSOR_TEST);
      return;
    }
    float x0 = std::floor(clip_.x * scale_), y0 = std::floor(clip_.y * scale_);
    float x1 = std::ceil((clip_.x + clip_.width) * scale_), y1 = std::ceil((clip_.y + clip_.height) * scale_);
    glEnable(GL_SCISSOR_TEST);
    glScissor(GLint(x0), GLint(y0), GLsizei(std::max(0.0f, x1 - x0)), GLsizei(std::max(0.0f, y1 - y0)));
  };

  for (const UiNode& node : nodes_) {
    for (const auto& c : node.object->components()) {
      Component* comp = c.get();
      if (comp->isBeingDestroyed() || !comp->enabled()) continue;
      auto* image = dynamic_cast<const Image*>(comp);
      auto* text = image ? nullptr : dynamic_cast<const Text*>(comp);
      auto* mesh = image || text ? nullptr : dynamic_cast<const MeshRenderer*>(comp);
      if (!image && !text && !mesh) continue;
      if (node.clipped != clipped_ || (node.clipped && !(node.clip == clip_))) {
        flush(stats);
        setClip(node);
        applyClip();
      }
      if (image && node.rect) {
        GLuint t = sprites_.get(image->sprite());
        if (t != texture_) {
          flush(stats);
          texture_ = t;
        }
        addImage(node, *image, stats);
      } else if (text && node.rect) {
        addText(node, *text, log, stats);
      } else if (mesh) {
        flush(stats);
        drawMesh(node, *mesh, stats);
        beginQuads();
      }
    }
  }
  flush(stats);
  glDisable(GL_SCISSOR_TEST);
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

  Vec2 center = r.center();
  float hw = r.width * 0.5f, hh = r.height * 0.5f;
  float radius = std::min(image.cornerRadius(), std::min(hw, hh));
  const Mat4& m = node.drawMatrix;
  auto emit = [&](Color c, float dropY) {
    uint8_t k[4] = {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)};
    for (Vec2 p : fill_) {
      Vec3 at = m.transformPoint({p.x, p.y - dropY, 0});
      Vertex v{at.x, at.y, (p.x - r.x) / r.width, (p.y - r.y) / r.height, {k[0], k[1], k[2], k[3]},
               p.x - center.x, p.y - center.y, hw, hh, radius, kKindImage};
      vertices_.push_back(v);
    }
  };
  if (edge) {
    Color e = image.bottomEdgeColor();
    e.a = clamp01(e.a * node.alpha * image.tint().a * image.color().a);
    if (e.a > 0) emit(e, image.bottomEdge());
  }
  if (color.a > 0) emit(color, 0);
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

  auto emit = [&](Color c, Vec2 offset, float softness) {
    uint8_t k[4] = {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)};
    for (const PlacedGlyph& g : layout.glyphs) {
      const GlyphAtlas::Glyph& a = atlas_->glyph(g.codePoint);
      if (!a.visible) continue;
      float x0 = g.x + a.left * size + offset.x, x1 = g.x + a.right * size + offset.x;
      float y0 = g.baseline + a.bottom * size + offset.y, y1 = g.baseline + a.top * size + offset.y;
      Vec3 p00 = m.transformPoint({x0, y0, 0}), p10 = m.transformPoint({x1, y0, 0});
      Vec3 p11 = m.transformPoint({x1, y1, 0}), p01 = m.transformPoint({x0, y1, 0});
      auto vtx = [&](Vec3 p, float u, float v) {
        return Vertex{p.x, p.y, u, v, {k[0], k[1], k[2], k[3]}, 0, 0, 0, 0, softness, kKindGlyph};
      };
      // Atlas rows run top to bottom: v0 is the glyph's top.
      Vertex bl = vtx(p00, a.u0, a.v1), br = vtx(p10, a.u1, a.v1);
      Vertex tr = vtx(p11, a.u1, a.v0), tl = vtx(p01, a.u0, a.v0);
      vertices_.insert(vertices_.end(), {bl, br, tr, bl, tr, tl});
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
  bool blended = r.material->isTransparent();
  if (blended) {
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
