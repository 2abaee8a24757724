#include "runtime/render/CanvasPass.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "runtime/render/MeshRenderer.h"
#include "runtime/render/SceneTarget.h"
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

// The added half rounds to the nearest step: 0.5 gives 128. Values outside 0 to 1 are clamped
// first.
uint8_t toByte(float v) { return uint8_t(clamp01(v) * 255.0f + 0.5f); }

// Overlap with some area; rectangles that only touch do not overlap (the
// pieces of one rounded rectangle share their edges).
bool overlaps(const Rect& a, const Rect& b) {
  constexpr float e = 0.01f;
  return a.x + e < b.x + b.width && b.x + e < a.x + a.width && a.y + e < b.y + b.height &&
         b.y + e < a.y + a.height;
}

// While `empty` is set the old contents of `r` are ignored, so callers can reuse one rectangle
// without resetting it.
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

// A quad without area adds nothing, and place() and commit() then pass over it. The order of the
// six points matters, because place() recognises a full quad by it.
void addQuad(std::vector<Vec2>& out, float x0, float y0, float x1, float y1) {
  if (x1 <= x0 || y1 <= y0) return;
  out.insert(out.end(), {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}});
}

}  // namespace

CanvasPass::~CanvasPass() {
  // Both names stay 0 until init() creates them. Deleting them needs the GL context to be current
  // still.
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (atlasTexture_) glDeleteTextures(1, &atlasTexture_);
}

bool CanvasPass::init(std::string* error) {
  using namespace shaders;
  const std::string rounded = std::string(kUiRoundedCoverage) + kUiRoundedMain;
  const std::string sprite = std::string(kUiRoundedCoverage) + kUiSpriteMain;
  const std::string glyph = std::string(kUiGlyphInputs) + kUiGlyphMain;
  const std::string opaqueColourGlyph = std::string(kUiGlyphInputs) + kUiOpaqueColourGlyphMain;
  const char* names[kProgramCount] = {"interface (solid)", "interface (rounded)",
                                      "interface (sprite)", "interface (glyph)",
                                      "interface (glyph, opaque colour)"};
  const char* fragments[kProgramCount] = {kUiSolidFragment, rounded.c_str(), sprite.c_str(),
                                          glyph.c_str(), opaqueColourGlyph.c_str()};
  // Built at their first draw (see GlProgram::ensureBuilt).
  for (int k = 0; k < kProgramCount; ++k) programs_[k].define(names[k], kUiVertex, fragments[k]);
  (void)error;

  glGenVertexArrays(1, &vao_);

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

void CanvasPass::place(const Piece& p, const Vec2* points, size_t count, float dropY) {
  // Points are transformed here, on the CPU, so pieces of widgets with different matrices can
  // share a batch. The bounds grow from the transformed points, so a turned piece gets the upright
  // box around it.
  pending_.clear();
  bool empty = true;
  const Rect& uv = p.uvRect;
  // The rounded shape goes to the shader in window pixels, so its edge is
  // smoothed over one pixel without per-pixel derivatives: the widget's
  // scale on screen is the square root of the area factor of its matrix.
  const Vec3 ax = p.m->transformVector({1, 0, 0}), ay = p.m->transformVector({0, 1, 0});
  // A widget scaled by 2 both ways has an area factor of 4 and so a scale of 2; with a canvas
  // scale of 1.5, px is 3. The floor keeps a flattened widget from giving 0.
  const float px = scale_ * std::sqrt(std::max(std::fabs(ax.x * ay.y - ax.y * ay.x), 1e-12f));
  // Whether the piece fills its bounds exactly: a quad as addQuad makes it,
  // not turned or sheared.
  const bool axisAligned =
      std::fabs(ax.y) <= 1e-5f * std::fabs(ax.x) && std::fabs(ay.x) <= 1e-5f * std::fabs(ay.y);
  // noteCovered() takes the whole bounding box as hidden, so a shape that leaves part of its box
  // empty must not pass this test.
  pendingFillsBounds_ = axisAligned && count == 6 && points[0] == points[3] &&
                        points[2] == points[4] && points[1].y == points[0].y &&
                        points[1].x == points[2].x && points[5].x == points[0].x &&
                        points[5].y == points[2].y;
  for (size_t i = 0; i < count; ++i) {
    Vec2 q = points[i];
    // The drop moves only the position. Texture and shape coordinates come from the point before
    // the drop, so a bottom edge is rounded exactly like its face.
    Vec3 at = p.m->transformPoint({q.x, q.y - dropY, 0});
    growBounds(pendingBounds_, empty, at.x, at.y);
    pending_.push_back(Vertex{at.x, at.y, (q.x - uv.x) / uv.width, (q.y - uv.y) / uv.height,
                              {p.rgba[0], p.rgba[1], p.rgba[2], p.rgba[3]}, (q.x - p.center.x) * px,
                              (q.y - p.center.y) * px, p.half.x * px, p.half.y * px, p.radius * px});
  }
}

void CanvasPass::commit(Kind kind, GLuint texture, bool opaque, CanvasPassStats& stats) {
  if (pending_.empty()) return;
  // An opaque solid piece can be drawn without blending and can also serve as an occluder.
  if (kind == kSolid && opaque) kind = kOpaque;
  // A piece is drawn before every later kind of its layer: if it overlaps a
  // piece already waiting there, the layer so far must go first.
  bool conflict = kind == kSprite && spriteTexture_ && texture != spriteTexture_;
  // Only later kinds are searched. Within one kind the vertices keep their order of arrival, so
  // the newer piece already lands on top. A panel over a text waiting in a later kind, though,
  // would end up beneath it without a flush.
  for (int later = kind + 1; later < kKindCount && !conflict; ++later)
    for (const Rect& r : layer_[later].bounds)
      if (overlaps(r, pendingBounds_)) {
        conflict = true;
        break;
      }
  // The new piece is still in pending_ and not part of this flush; it becomes the first of the
  // next layer.
  if (conflict) flushLayer(stats);
  Batch& b = layer_[kind];
  b.vertices.insert(b.vertices.end(), pending_.begin(), pending_.end());
  if (kind != kOpaque) b.bounds.push_back(pendingBounds_);  // nothing is drawn before opaque pieces
  if (kind == kOpaque) {
    // Measured in square canvas units; occludedPixels() converts it with the scale.
    opaqueArea_ += double(pendingBounds_.width) * pendingBounds_.height;
    if (pendingFillsBounds_) noteCovered(pendingBounds_);
  }
  // Set only after the possible flush above, which resets it to 0.
  if (kind == kSprite) spriteTexture_ = texture;
  pending_.clear();
}

void CanvasPass::noteCovered(Rect r) {
  if (clipped_) r = r.intersect(clip_);
  // Whole pixels inside the piece only.
  const int x0 = int(std::ceil(r.x * scale_)), y0 = int(std::ceil(r.y * scale_));
  const int x1 = int(std::floor((r.x + r.width) * scale_)),
            y1 = int(std::floor((r.y + r.height) * scale_));
  // Rounded inwards: at scale 1, a piece from 10.4 to 30.4 covers pixels 11 up to 30, so 19 of
  // them.
  const PixelRect covered{x0, y0, x1 - x0, y1 - y0};
  // Keeps the largest single piece, not a union: two panels side by side count as the bigger one.
  if (covered.area() > covered_.area()) covered_ = covered;
}

PixelRect CanvasPass::largestCoveredRect() const {
  PixelRect best;
  // prepared_ is the number of live entries; slots beyond it may hold leftovers kept for reuse.
  for (size_t i = 0; i < prepared_; ++i)
    if (preparedList_[i].layer == kOverScene && preparedList_[i].covered.area() > best.area())
      best = preparedList_[i].covered;
  return best;
}

void CanvasPass::setScissor(Command& c) const {
  c.clipped = clipped_;
  if (!clipped_) return;
  // Rounded outwards, the opposite of noteCovered(), so pixels the clip only partly covers are
  // still drawn: 10.4 to 20.2 becomes 10 to 21.
  float x0 = std::floor(clip_.x * scale_), y0 = std::floor(clip_.y * scale_);
  float x1 = std::ceil((clip_.x + clip_.width) * scale_), y1 = std::ceil((clip_.y + clip_.height) * scale_);
  c.sx = int(x0);
  c.sy = int(y0);
  // glScissor rejects a negative size, which an empty clip could otherwise produce.
  c.sw = int(std::max(0.0f, x1 - x0));
  c.sh = int(std::max(0.0f, y1 - y0));
}

void CanvasPass::applyScissor(const Command& c) const {
  if (!c.clipped) {
    glDisable(GL_SCISSOR_TEST);
    return;
  }
  glEnable(GL_SCISSOR_TEST);
  // glScissor counts from the bottom row. In a flipped target 600 high, a box at 100 with height
  // 50 starts at 450 instead.
  glScissor(c.sx, flipsY_ ? targetHeight_ - c.sy - c.sh : c.sy, c.sw, c.sh);
}

bool CanvasPass::useProgram(int k) {
  GlProgram& program = programs_[k];
  if (!program.built()) {
    if (!program.ensureBuilt(&error_)) return false;
    toClipSlots_[k] = program.uniform("u_toClip");
    program.use();
    glUniform1i(program.uniform("u_texture"), 0);
    return true;
  }
  program.use();
  return true;
}

std::string CanvasPass::takeError() { return std::exchange(error_, {}); }

void CanvasPass::setCanvasToClip(int program, const Prepared& p) const {
  // Maps 0 to the canvas size onto -1 to 1: on a canvas 800 wide, x = 400 gives 400 * 2 / 800 - 1
  // = 0. The program must be in use already, since the uniform goes to the current one.
  const float sx = 2 / p.canvasSize.x, sy = 2 / p.canvasSize.y;
  if (flipsY_)
    glUniform4f(toClipSlots_[program], sx, -sy, -1, 1);
  else
    glUniform4f(toClipSlots_[program], sx, sy, -1, -1);
}

void CanvasPass::flushLayer(CanvasPassStats& stats) {
  for (int k = 0; k < kKindCount; ++k) {
    Batch& b = layer_[k];
    if (b.vertices.empty()) continue;
    Command c;
    c.kind = k;
    c.first = GLint(vertices_.size());
    c.count = GLsizei(b.vertices.size());
    c.blend = k != kOpaque;
    c.texture = k == kSprite ? (spriteTexture_ ? spriteTexture_ : sprites_.white()) : atlasTexture_;
    // The clip is read at flush time, not when a piece was committed, so the layer must be flushed
    // before clip_ changes, as prepare() does.
    setScissor(c);
    vertices_.insert(vertices_.end(), b.vertices.begin(), b.vertices.end());
    commands_.push_back(c);
    ++stats.batches;
    b.vertices.clear();
    b.bounds.clear();
  }
  // The next layer may begin with a different sprite texture.
  spriteTexture_ = 0;
}

void CanvasPass::bindGeometry(const Prepared& p) {
  glBindVertexArray(vao_);
  // A canvas with only models has no vertices and no buffer, so there are no attributes to point
  // at.
  if (!p.buffer) return;
  glBindBuffer(GL_ARRAY_BUFFER, p.buffer);
  auto attrib = [](GLuint index, GLint n, GLenum type, bool normalized, size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, n, type, normalized ? GL_TRUE : GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offset));
  };
  // One vertex array serves all canvases, and its attributes remember the buffer they were set
  // with, so they are set again for each canvas.
  attrib(0, 2, GL_FLOAT, false, offsetof(Vertex, x));
  attrib(1, 2, GL_FLOAT, false, offsetof(Vertex, u));
  attrib(2, 4, GL_UNSIGNED_BYTE, true, offsetof(Vertex, rgba));
  attrib(3, 2, GL_FLOAT, false, offsetof(Vertex, localX));
  // Three floats in a row: half width, half height and radius for shapes. Glyph vertices carry
  // their coverage scale and offset in the last two.
  attrib(4, 3, GL_FLOAT, false, offsetof(Vertex, halfWidth));
}

double CanvasPass::occludedPixels() const {
  double sum = 0;
  for (size_t i = 0; i < prepared_; ++i)
    if (preparedList_[i].layer == kOverScene)
      sum += preparedList_[i].opaqueArea * double(preparedList_[i].scale) * preparedList_[i].scale;
  return sum;
}

void CanvasPass::drawOccluders(float depth) {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_ALWAYS);
  glDepthMask(GL_TRUE);
  glDepthRangef(depth, depth);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  const bool ready = useProgram(programOf(kOpaque));
  for (size_t i = 0; ready && i < prepared_; ++i) {
    const Prepared& p = preparedList_[i];
    if (p.layer != kOverScene) continue;
    setCanvasToClip(programOf(kOpaque), p);
    bindGeometry(p);
    for (const Command& c : p.commands) {
      if (c.isMesh || c.kind != kOpaque) continue;
      applyScissor(c);
      glDrawArrays(GL_TRIANGLES, c.first, c.count);
    }
  }
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthFunc(GL_LESS);
  glBindVertexArray(0);
}

void CanvasPass::drawPrepared(Layer layer, const Lighting& lighting, CanvasPassStats& stats) {
  // Kept for the models that execute() draws; the caller's object has to last through this call.
  lighting_ = &lighting;
  if (atlas_ && atlas_->dirtyBottom() > atlas_->dirtyTop()) {
    // Glyphs added while preparing: send the changed rows.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlasTexture_);
    // The atlas rows are one byte a pixel with no padding between them, so GL must not assume
    // wider alignment.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    int top = atlas_->dirtyTop();
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, top, GlyphAtlas::kSide, atlas_->dirtyBottom() - top, GL_RED,
                    GL_UNSIGNED_BYTE, atlas_->pixels().data() + size_t(top) * GlyphAtlas::kSide);
    // Clears the changed range, so drawing another layer does not send the same rows again.
    atlas_->markUploaded();
  }
  bool clearDepth = false;
  for (size_t i = 0; i < prepared_; ++i) {
    const Prepared& p = preparedList_[i];
    if (p.layer != layer) continue;
    execute(p, stats);
    // Models behind the scene leave depth values that could hide the scene drawn after them; one
    // clear after the last canvas is enough.
    clearDepth = clearDepth || (layer == kBehindScene && p.hasMeshes);
  }
  if (clearDepth) {
    // glClear leaves the depth buffer alone while depth writes are off.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
  }
}

void CanvasPass::execute(const Prepared& prepared, CanvasPassStats& stats) {
  if (prepared.commands.empty()) return;
  auto beginQuads = [&] {
    bindGeometry(prepared);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);  // fills and mirrored widgets come in either winding
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
  };
  // Each program takes this canvas's placement when it first draws in it.
  bool placed[kProgramCount] = {};
  beginQuads();
  int program = -1;
  GLuint texture = 0;
  int blend = -1;
  for (const Command& c : prepared.commands) {
    applyScissor(c);
    if (c.isMesh) {
      // A model sorts against itself only: where the framebuffer has depth,
      // its own screen area's depth is cleared (a full-screen clear costs as
      // much as a full-screen draw). Where it has none (the scene target's
      // interface framebuffer, a window), culled back faces do the sorting,
      // right for the convex models an interface shows.
      glDepthMask(GL_TRUE);
      glClear(GL_DEPTH_BUFFER_BIT);
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LESS);
      if (c.material->isTransparent()) {
        glEnable(GL_BLEND);
        if (c.material->blend == BlendMode::Additive)
          glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        else
          glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
      } else {
        glDisable(GL_BLEND);
      }
      meshPass_.begin(flipsY_ ? SceneTarget::flippedY(prepared.ortho) : prepared.ortho,
                      {0, 0, -1, 0}, *lighting_, flipsY_);
      meshPass_.draw(*c.mesh, c.model, *c.material);
      meshPass_.end();
      glDepthMask(GL_TRUE);
      beginQuads();
      program = -1;
      texture = 0;
      blend = -1;
      ++stats.meshes;
      continue;
    }
    if (programOf(c.kind) != program) {
      // A program that cannot be built draws nothing (its error is reported once).
      if (!useProgram(programOf(c.kind))) continue;
      program = programOf(c.kind);
      if (!placed[program]) {
        setCanvasToClip(program, prepared);
        placed[program] = true;
      }
    }
    if ((c.kind == kSprite || isGlyph(c.kind)) && c.texture != texture) {
      glBindTexture(GL_TEXTURE_2D, c.texture);
      texture = c.texture;
    }
    if (int(c.blend) != blend) {
      if (c.blend)
        glEnable(GL_BLEND);
      else
        glDisable(GL_BLEND);
      blend = int(c.blend);
    }
    glDrawArrays(GL_TRIANGLES, c.first, c.count);
  }
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

// ---------------------------------------------------------------- the walk

void CanvasPass::prepare(Canvas& canvas, Layer layer, Log& log, CanvasPassStats& stats) {
  collectUiNodes(canvas, nodes_);
  if (nodes_.empty()) return;
  canvasSize_ = canvas.size();
  scale_ = canvas.scaleFactor();
  clipped_ = false;
  opaqueArea_ = 0;
  covered_ = {};
  vertices_.clear();
  commands_.clear();

  // The canvas's new glyphs in one go: the atlas makes many distance fields
  // on several threads, where text by text it would make a few at a time.
  if (atlas_) {
    glyphsNeeded_.clear();
    for (const UiNode& node : nodes_)
      if (const Text* t = node.object->getComponent<Text>(); t && t->enabled() && !t->text().empty())
        glyphsNeeded_ += decodeUtf8(t->text());
    if (!glyphsNeeded_.empty()) atlas_->prepare(glyphsNeeded_);
  }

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
      }
      if (image && node.rect) {
        addImage(node, *image, stats);
      } else if (text && node.rect) {
        addText(node, *text, log, stats);
      } else if (mesh) {
        flushLayer(stats);
        recordMesh(node, *mesh);
      }
    }
  }
  flushLayer(stats);

  if (prepared_ == preparedList_.size()) preparedList_.emplace_back();
  Prepared& p = preparedList_[prepared_++];
  p.commands.swap(commands_);
  p.canvasSize = canvasSize_;
  p.opaqueArea = opaqueArea_;
  p.covered = covered_;
  p.scale = scale_;
  p.layer = layer;
  p.hasMeshes = std::any_of(p.commands.begin(), p.commands.end(), [](const Command& c) { return c.isMesh; });
  p.ortho = Mat4::orthographic(0, canvasSize_.x, 0, canvasSize_.y, -Canvas::kDepthRange, Canvas::kDepthRange);
  p.buffer = vertices_.empty() ? 0 : streams_.upload(vertices_.data(), vertices_.size() * sizeof(Vertex));
  if (keepGeometry_)
    p.memoryVertices.assign(vertices_.begin(), vertices_.end());
  else if (!p.memoryVertices.empty())
    std::vector<Vertex>().swap(p.memoryVertices);
}

void CanvasPass::addImage(const UiNode& node, const Image& image, CanvasPassStats& stats) {
  Color color = image.drawColor(node.alpha);
  bool edge = image.showsBottomEdge();
  // An image with an invisible face goes on when it has a bottom edge, since the edge has a colour
  // of its own.
  if (color.a <= 0 && !edge) return;
  Rect r = node.rect->rect();
  if (image.preserveAspect() && image.sprite() && r.width > 0 && r.height > 0) {
    float aspect = float(image.sprite()->width()) / float(image.sprite()->height());
    // A sprite of 200 by 100 has an aspect of 2. In a rectangle of 300 by 100 the ratio is 3, so
    // the width shrinks to 200 and the image moves 50 to the right to stay centred.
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
    // The edge takes on the alpha of the node, the tint and the image colour, so it fades together
    // with its face.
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
  // Capped at half the shorter side: a radius of 30 on a 200 by 40 image becomes 20, which gives a
  // pill.
  p.radius = std::min(image.cornerRadius(), std::min(p.half.x, p.half.y));
  p.rgba[0] = toByte(color.r);
  p.rgba[1] = toByte(color.g);
  p.rgba[2] = toByte(color.b);
  p.rgba[3] = toByte(color.a);
  if (p.radius < 0.5f) p.radius = 0;

  bool opaque = p.rgba[3] == 255;
  if (texture) {
    // Committed as not opaque whatever the tint, because the sprite's own pixels may be
    // transparent.
    place(p, fill_.data(), fill_.size(), dropY);
    commit(kSprite, texture, false, stats);
  } else if (p.radius == 0) {
    place(p, fill_.data(), fill_.size(), dropY);
    commit(kSolid, 0, opaque, stats);
  } else if (image.type() == Image::Type::Simple || image.fillAmount() >= 1) {
    // Nine pieces: only the corners need the rounded program. Each corner is
    // its own piece so that its bounds stay tight (see commit()). A bottom
    // edge (dropY > 0) is only drawn below the face's lower corners: the face
    // covers the rest of it.
    float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height, k = p.radius;
    bool edgeOnly = dropY > 0;
    auto piece = [&](Kind kind, float ax, float ay, float bx, float by) {
      scratch_.clear();
      addQuad(scratch_, ax, ay, bx, by);
      place(p, scratch_.data(), scratch_.size(), dropY);
      // A rounded corner has smoothed edges and is never passed as opaque, even in an opaque
      // colour.
      commit(kind, 0, kind == kSolid && opaque, stats);
    };
    if (edgeOnly) {
      // With y from 0 to 100, a radius of 20 and a drop of 6, this strip is 20 to 26 and lands at
      // 14 to 20: the gap between the lowered corners and the full-width part of the face.
      piece(kSolid, x0, y0 + k, x1, std::min(y1 - k, y0 + k + dropY));
    } else {
      piece(kSolid, x0, y0 + k, x1, y1 - k);
      piece(kSolid, x0 + k, y1 - k, x1 - k, y1);
    }
    piece(kSolid, x0 + k, y0, x1 - k, y0 + k);
    piece(kRounded, x0, y0, x0 + k, y0 + k);
    piece(kRounded, x1 - k, y0, x1, y0 + k);
    if (!edgeOnly) {
      piece(kRounded, x0, y1 - k, x0 + k, y1);
      piece(kRounded, x1 - k, y1 - k, x1, y1);
    }
  } else {
    // A partly filled shape cannot be cut into the nine pieces, so all its triangles go through
    // the rounded program.
    place(p, fill_.data(), fill_.size(), dropY);
    commit(kRounded, 0, false, stats);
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
  std::u32string needed;
  for (const PlacedGlyph& g : layout.glyphs) needed.push_back(g.codePoint);
  atlas_->prepare(needed);
  const float size = layout.fontSize;
  const Mat4& m = node.drawMatrix;
  // Half the anti-aliased edge in distance-field units: a bit over half a
  // window pixel, as fwidth() would give, without the per-pixel derivative.
  const Vec3 ax = m.transformVector({1, 0, 0});
  const float pixelsPerUnit = scale_ * std::max(std::sqrt(ax.x * ax.x + ax.y * ax.y), 1e-6f);
  const float onePixel = 1 / (GlyphAtlas::spreadEm() * size * pixelsPerUnit);  // as a share of the spread
  const float edge = 0.6f * 0.5f * onePixel;

  // `reach` is how far outside the outline the quad must extend, as a share
  // of the distance field's spread: a little for the edge's smoothing, more
  // for a blurred shadow. Trimming the rest of the padding keeps glyph quads
  // (and the pixels they shade) small.
  auto emit = [&](Color c, Vec2 offset, float softness, float reach, float spread = 0.0f) {
    uint8_t k[4] = {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)};
    const float trimEm = GlyphAtlas::spreadEm() * (1.0f - std::min(reach, 1.0f));
    const float trimUv = trimEm * GlyphAtlas::kPixelsPerEm / float(GlyphAtlas::kSide);
    // Coverage rises from 0 to 1 across the edge (or the blur) centred on
    // the outline: coverage = distance * scale + offset, clamped.
    const float coverageScale = 0.5f / std::max(edge, softness);
    const float coverageOffset = 0.5f - 0.5f * coverageScale + 0.5f * spread;
    pending_.clear();
    bool empty = true;
    for (const PlacedGlyph& g : layout.glyphs) {
      const GlyphAtlas::Glyph& a = atlas_->glyph(g.codePoint);
      if (!a.visible) continue;
      float x0 = g.x + (a.left + trimEm) * size + offset.x, x1 = g.x + (a.right - trimEm) * size + offset.x;
      float y0 = g.baseline + (a.bottom + trimEm) * size + offset.y;
      float y1 = g.baseline + (a.top - trimEm) * size + offset.y;
      Vec3 p00 = m.transformPoint({x0, y0, 0}), p10 = m.transformPoint({x1, y0, 0});
      Vec3 p11 = m.transformPoint({x1, y1, 0}), p01 = m.transformPoint({x0, y1, 0});
      for (Vec3 q : {p00, p10, p11, p01}) growBounds(pendingBounds_, empty, q.x, q.y);
      float u0 = a.u0 + trimUv, u1 = a.u1 - trimUv, v0 = a.v0 + trimUv, v1 = a.v1 - trimUv;
      auto vtx = [&](Vec3 q, float u, float v) {
        return Vertex{q.x, q.y, u, v, {k[0], k[1], k[2], k[3]}, 0, 0, 0, coverageScale, coverageOffset};
      };
      // Atlas rows run top to bottom: v0 is the glyph's top.
      Vertex bl = vtx(p00, u0, v1), br = vtx(p10, u1, v1);
      Vertex tr = vtx(p11, u1, v0), tl = vtx(p01, u0, v0);
      pending_.insert(pending_.end(), {bl, br, tr, bl, tr, tl});
      ++stats.glyphs;
    }
    // An opaque colour's glyph leaves its coverage unclamped: the
    // framebuffer clamps it, and the shader is a third cheaper without.
    commit(k[3] == 255 ? kOpaqueColourGlyph : kGlyph, 0, false, stats);
  };
  // Coverage ends twice the half edge out (see coverageScale); one more
  // pixel keeps the last faint pixels in.
  const float edgeReach = std::min(2 * edge + onePixel, 0.35f);
  const TextShadow& shadow = text.shadow();
  if (shadow.enabled && shadow.color.a > 0) {
    Color sc = shadow.color;
    sc.a = clamp01(sc.a * color.a);
    // Blur radius in canvas units -> distance-field units (0.5 spans one spread).
    float soft = std::clamp(shadow.softness / size / GlyphAtlas::spreadEm() * 0.5f, 0.0f, 0.5f);
    emit(sc, shadow.offset, soft, edgeReach + 2 * soft, clamp01(shadow.spread));
  }
  emit(color, {0, 0}, 0, edgeReach);
  if (atlas_->full() && !warnedAtlasFull_) {
    log.warning("render: the glyph atlas is full; further new glyphs are not drawn");
    warnedAtlasFull_ = true;
  }
}

void CanvasPass::recordMesh(const UiNode& node, const MeshRenderer& r) {
  if (!r.mesh || !r.material) return;
  const GpuMeshCache::Entry* e = meshes_.get(r.mesh);
  if (!e) return;
  // The model's screen bounds (inside the clip), where its depth is cleared.
  const Vec3 lo = e->boundsMin, hi = e->boundsMax;
  // The limits start inside out, so the first corner replaces all four.
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (int i = 0; i < 8; ++i) {
    // The three bits of `i` choose low or high on each axis: 5 takes high x, low y and high z.
    Vec3 c = node.drawMatrix.transformPoint({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
    x0 = std::min(x0, c.x);
    y0 = std::min(y0, c.y);
    x1 = std::max(x1, c.x);
    y1 = std::max(y1, c.y);
  }
  Rect area = Rect::fromMinMax({x0, y0}, {x1, y1});
  if (clipped_) area = area.intersect(clip_);
  if (area.width <= 0 || area.height <= 0) return;
  Command c;
  c.isMesh = true;
  c.mesh = e;
  // A plain pointer without ownership: the material, like the mesh entry, has to live until the
  // command is drawn.
  c.material = r.material.get();
  c.model = node.drawMatrix;
  // Set even without a clip on the node, because execute() clears depth inside this box.
  c.clipped = true;
  // One spare pixel on each side: at scale 1, an area from 10.2 to 20.7 starts at 9 and is 13
  // wide, ending at 22.
  c.sx = int(std::floor(area.x * scale_)) - 1;
  c.sy = int(std::floor(area.y * scale_)) - 1;
  c.sw = int(std::ceil((area.x + area.width) * scale_)) + 1 - c.sx;
  c.sh = int(std::ceil((area.y + area.height) * scale_)) + 1 - c.sy;
  commands_.push_back(c);
}

}  // namespace rt
