// CanvasPass::paintInSoftware: the prepared canvases painted in main memory
// with the same arithmetic as the GL programs of CanvasPass and MeshPass
// (see gl_shaders.h), for frames that must not wait for the driver to
// compile those programs (see SoftwareFrame.h). Triangles are filled where
// pixel centres fall inside them, with one owner for a shared edge, and
// their inputs interpolated as the GL does without perspective (the
// interface and its models are drawn orthographically).
#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "runtime/render/CanvasPass.h"
#include "runtime/render/MeshPass.h"
#include "runtime/render/SoftwareFrame.h"
#include "runtime/math/host.h"

namespace rt {

namespace {

struct Rgba {
  float r, g, b, a;
};

float edge(Vec2 a, Vec2 b, Vec2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

// Whether a pixel centre exactly on edge a -> b belongs to the triangle
// (edges taken counter-clockwise): of the two triangles that share an edge,
// which walk it in opposite directions, exactly one owns it.
bool ownsEdge(Vec2 a, Vec2 b) { return b.y < a.y || (b.y == a.y && b.x > a.x); }

// Calls shade(x, y, w0, w1, w2) for every pixel whose centre is inside the
// triangle and the clip rectangle (window pixels, rows from the bottom), with
// the centre's barycentric weights. `area` receives the signed area (positive
// counter-clockwise); a triangle without area draws nothing.
template <class Shade>
void fillTriangle(Vec2 p0, Vec2 p1, Vec2 p2, const PixelRect& clip, Shade&& shade) {
  float area = edge(p0, p1, p2);
  if (area == 0 || !std::isfinite(area)) return;
  float s = 1;
  if (area < 0) {  // walk it counter-clockwise; the weights stay with their vertices
    s = -1;
    area = -area;
  }
  const int x0 = std::max(clip.x, int(std::floor(std::min({p0.x, p1.x, p2.x}))));
  const int x1 = std::min(clip.x + clip.width - 1, int(std::ceil(std::max({p0.x, p1.x, p2.x}))));
  const int y0 = std::max(clip.y, int(std::floor(std::min({p0.y, p1.y, p2.y}))));
  const int y1 = std::min(clip.y + clip.height - 1, int(std::ceil(std::max({p0.y, p1.y, p2.y}))));
  if (x0 > x1 || y0 > y1) return;
  // Counter-clockwise order of the edges, for the shared-edge rule.
  const bool own0 = s > 0 ? ownsEdge(p1, p2) : ownsEdge(p2, p1);
  const bool own1 = s > 0 ? ownsEdge(p2, p0) : ownsEdge(p0, p2);
  const bool own2 = s > 0 ? ownsEdge(p0, p1) : ownsEdge(p1, p0);
  const float inv = 1 / area;
  for (int y = y0; y <= y1; ++y) {
    const float cy = float(y) + 0.5f;
    for (int x = x0; x <= x1; ++x) {
      const Vec2 c{float(x) + 0.5f, cy};
      const float w0 = s * edge(p1, p2, c), w1 = s * edge(p2, p0, c), w2 = s * edge(p0, p1, c);
      if (w0 < 0 || w1 < 0 || w2 < 0) continue;
      if ((w0 == 0 && !own0) || (w1 == 0 && !own1) || (w2 == 0 && !own2)) continue;
      shade(x, y, w0 * inv, w1 * inv, w2 * inv);
    }
  }
}

uint8_t toUnorm(float v) { return uint8_t(clamp01(v) * 255.0f + 0.5f); }

// Source-over blending as the interface sets it: colour by the source's
// alpha, alpha by one (kept coverage adds up). `additive`: colour added by
// the source's alpha and alpha kept, as additive models blend.
void blendInto(uint8_t* dst, Rgba c, bool blend, bool additive = false) {
  c = {clamp01(c.r), clamp01(c.g), clamp01(c.b), clamp01(c.a)};
  if (!blend) {
    dst[0] = toUnorm(c.b);
    dst[1] = toUnorm(c.g);
    dst[2] = toUnorm(c.r);
    dst[3] = toUnorm(c.a);
    return;
  }
  const float keep = additive ? 1 : 1 - c.a;
  constexpr float k = 1 / 255.0f;
  const float b = dst[0] * k, g = dst[1] * k, r = dst[2] * k, a = dst[3] * k;
  dst[0] = toUnorm(c.b * c.a + b * keep);
  dst[1] = toUnorm(c.g * c.a + g * keep);
  dst[2] = toUnorm(c.r * c.a + r * keep);
  dst[3] = additive ? dst[3] : toUnorm(c.a + a * (1 - c.a));
}

// A linear sample with the edges clamped, of an image whose rows run from
// v = 0; `channels` 4 (RGBA) or 1 (red only).
Rgba sampleLinear(const uint8_t* pixels, int w, int h, int channels, float u, float v) {
  const float fx = u * float(w) - 0.5f, fy = v * float(h) - 0.5f;
  const float bx = std::floor(fx), by = std::floor(fy);
  const float tx = fx - bx, ty = fy - by;
  auto clampTo = [](int i, int n) { return i < 0 ? 0 : (i >= n ? n - 1 : i); };
  const int xa = clampTo(int(bx), w), xb = clampTo(int(bx) + 1, w);
  const int ya = clampTo(int(by), h), yb = clampTo(int(by) + 1, h);
  float out[4] = {0, 0, 0, 1};
  for (int k = 0; k < channels; ++k) {
    auto at = [&](int x, int y) { return float(pixels[(size_t(y) * size_t(w) + size_t(x)) * size_t(channels) + size_t(k)]); };
    const float top = at(xa, ya) + (at(xb, ya) - at(xa, ya)) * tx;
    const float bottom = at(xa, yb) + (at(xb, yb) - at(xa, yb)) * tx;
    out[k] = (top + (bottom - top) * ty) / 255.0f;
  }
  return {out[0], out[1], out[2], out[3]};
}

// The same for RGBA pixels, the four channels at once.
Rgba sampleRgba(const uint8_t* pixels, int w, int h, float u, float v) {
  const float fx = u * float(w) - 0.5f, fy = v * float(h) - 0.5f;
  const float bx = std::floor(fx), by = std::floor(fy);
  const float tx = fx - bx, ty = fy - by;
  const int ix = int(bx), iy = int(by);
  const int xa = std::clamp(ix, 0, w - 1), xb = std::clamp(ix + 1, 0, w - 1);
  const int ya = std::clamp(iy, 0, h - 1), yb = std::clamp(iy + 1, 0, h - 1);
  const uint8_t* p00 = pixels + (size_t(ya) * size_t(w) + size_t(xa)) * 4;
  const uint8_t* p10 = pixels + (size_t(ya) * size_t(w) + size_t(xb)) * 4;
  const uint8_t* p01 = pixels + (size_t(yb) * size_t(w) + size_t(xa)) * 4;
  const uint8_t* p11 = pixels + (size_t(yb) * size_t(w) + size_t(xb)) * 4;
  const float w00 = (1 - tx) * (1 - ty), w10 = tx * (1 - ty), w01 = (1 - tx) * ty, w11 = tx * ty;
  constexpr float k = 1 / 255.0f;
  auto channel = [&](int c) { return (p00[c] * w00 + p10[c] * w10 + p01[c] * w01 + p11[c] * w11) * k; };
  return {channel(0), channel(1), channel(2), channel(3)};
}

Vec3 mix(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
Vec3 mul(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
Vec3 rgbOf(const Color& c) { return {c.r, c.g, c.b}; }
Vec4 times(const Mat4& m, Vec3 p) {
  return {m.at(0, 0) * p.x + m.at(0, 1) * p.y + m.at(0, 2) * p.z + m.at(0, 3),
          m.at(1, 0) * p.x + m.at(1, 1) * p.y + m.at(1, 2) * p.z + m.at(1, 3),
          m.at(2, 0) * p.x + m.at(2, 1) * p.y + m.at(2, 2) * p.z + m.at(2, 3),
          m.at(3, 0) * p.x + m.at(3, 1) * p.y + m.at(3, 2) * p.z + m.at(3, 3)};
}

// The mesh programs' lighting (gl_shaders.h, kMeshLighting), for one material.
struct MeshLight {
  const Material& m;
  Vec3 towardsLight, light, sky, ground;
  Vec4 specular;  // colour, power (as MeshPass::specularOf)
  float metallic;

  Vec3 diffuse(Vec3 n) const {
    if (m.unlit) return {1, 1, 1};
    const float ndl = std::max(Vec3::dot(n, towardsLight), 0.0f);
    return mix(ground, sky, n.y * 0.5f + 0.5f) + light * (ndl * (1 - 0.5f * metallic));
  }
  Vec3 rim(Vec3 n, Vec3 v) const {
    if (m.unlit || m.rim.a <= 0) return {};
    float f = 1 - std::max(Vec3::dot(n, v), 0.0f);
    f *= f;
    return rgbOf(m.rim) * (m.rim.a * f * f);
  }
  Vec3 halfVector(Vec3 n, Vec3 v) const {
    return (towardsLight + v).normalized() * (Vec3::dot(n, towardsLight) >= 0 ? 1.0f : 0.0f);
  }
  Vec3 highlight(float nh) const {
    return Vec3{specular.x, specular.y, specular.z} * std::exp2(specular.w * (nh - 1));
  }
};

// The patterned program's mask, with its anti-aliasing width taken from the
// neighbouring pixels' directions as fwidth() does.
float patternMask(int pattern, Vec3 d, Vec3 dx, Vec3 dy, float scale) {
  auto distance = [&](Vec3 q) -> float {
    switch (pattern) {
      case 1: {
        const float v = q.y * 2 * scale + 0.25f;
        const float t = v - std::floor(v);
        return std::fabs(t - 0.5f) - 0.25f;
      }
      case 2: return q.x;
      case 3: {
        const float sx = std::atan2(q.z, q.x) * 0.954929658f * scale;
        const float sy = std::asin(std::clamp(q.y, -1.0f, 1.0f)) * 1.909859317f * scale;
        const float cx = sx - std::floor(sx) - 0.5f, cy = sy - std::floor(sy) - 0.5f;
        return std::sqrt(cx * cx + cy * cy) - 0.28f;
      }
      case 4: return std::fabs(std::fabs(q.y) - 0.38f) - 0.09f / scale;
      default: return 0;
    }
  };
  if (pattern < 1 || pattern > 4) return 0;
  const float here = distance(d);
  const float w = std::max(std::fabs(distance(dx) - here) + std::fabs(distance(dy) - here), 1e-4f);
  return clamp01(0.5f - here / w);
}

}  // namespace

bool CanvasPass::paintInSoftware(SoftwareFrame& frame, const Lighting& lighting) const {
  // Bands of rows on several threads: each paints every piece in order over
  // its own rows, so the blending order of a pixel stays the tree's.
  const int bands = host::kThreads ? std::clamp(int(std::thread::hardware_concurrency()), 1, 4) : 1;
  if (bands == 1 || frame.height < 64) return paintRowsInSoftware(frame, lighting, 0, frame.height);
  std::vector<std::thread> threads;
  std::vector<char> painted(size_t(bands), 0);
  for (int b = 1; b < bands; ++b)
    threads.emplace_back([&, b] {
      painted[size_t(b)] = paintRowsInSoftware(frame, lighting, frame.height * b / bands,
                                               frame.height * (b + 1) / bands);
    });
  painted[0] = paintRowsInSoftware(frame, lighting, 0, frame.height / bands);
  for (std::thread& t : threads) t.join();
  return std::all_of(painted.begin(), painted.end(), [](char p) { return p != 0; });
}

bool CanvasPass::paintRowsInSoftware(SoftwareFrame& frame, const Lighting& lighting, int firstRow,
                                     int endRow) const {
  const PixelRect whole{0, firstRow, frame.width, endRow - firstRow};
  for (int layer : {kBehindScene, kOverScene})
    for (size_t i = 0; i < prepared_; ++i) {
      const Prepared& p = preparedList_[i];
      if (p.layer != layer) continue;
      const float toX = float(frame.width) / p.canvasSize.x, toY = float(frame.height) / p.canvasSize.y;
      for (const Command& c : p.commands) {
        const PixelRect clip = c.clipped ? PixelRect{c.sx, c.sy, c.sw, c.sh}.intersection(whole) : whole;
        if (clip.empty()) continue;
        if (c.isMesh) {
          if (!paintMeshInSoftware(frame, p, c, clip, lighting)) return false;
          continue;
        }
        if (size_t(c.first) + size_t(c.count) > p.memoryVertices.size()) return false;
        SpriteRef sprite;
        if (c.kind == kSprite && c.texture != sprites_.white()) {
          sprite = sprites_.spriteOf(c.texture);
          if (!sprite) return false;
        }
        const uint8_t* spritePixels = sprite ? sprite->pixels().data() : nullptr;
        const int spriteWidth = sprite ? sprite->width() : 1, spriteHeight = sprite ? sprite->height() : 1;
        const uint8_t* glyphs = atlas_ ? atlas_->pixels().data() : nullptr;
        if (isGlyph(c.kind) && !glyphs) continue;
        const Vertex* v = p.memoryVertices.data() + c.first;
        for (GLsizei t = 0; t + 2 < c.count; t += 3) {
          const Vertex& a = v[t];
          const Vertex& b = v[t + 1];
          const Vertex& d = v[t + 2];
          auto lerp3 = [&](float fa, float fb, float fd, float w0, float w1, float w2) {
            return fa * w0 + fb * w1 + fd * w2;
          };
          fillTriangle({a.x * toX, a.y * toY}, {b.x * toX, b.y * toY}, {d.x * toX, d.y * toY}, clip,
                       [&](int x, int y, float w0, float w1, float w2) {
            auto at = [&](float Vertex::*f) { return lerp3(a.*f, b.*f, d.*f, w0, w1, w2); };
            auto byte = [&](int k) {
              return lerp3(a.rgba[k], b.rgba[k], d.rgba[k], w0, w1, w2) / 255.0f;
            };
            Rgba colour{byte(0), byte(1), byte(2), byte(3)};
            auto rounded = [&] {
              const float radius = at(&Vertex::radius);
              if (radius <= 0) return 1.0f;
              const float qx = std::fabs(at(&Vertex::localX)) - at(&Vertex::halfWidth) + radius;
              const float qy = std::fabs(at(&Vertex::localY)) - at(&Vertex::halfHeight) + radius;
              const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
              const float dist = std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
              return clamp01(0.5f - dist);
            };
            switch (c.kind) {
              case kOpaque:
              case kSolid: break;
              case kRounded: colour.a *= rounded(); break;
              case kSprite: {
                if (spritePixels) {
                  const Rgba s = sampleRgba(spritePixels, spriteWidth, spriteHeight,
                                            at(&Vertex::u), at(&Vertex::v));
                  colour = {colour.r * s.r, colour.g * s.g, colour.b * s.b, colour.a * s.a};
                }
                colour.a *= rounded();
                break;
              }
              default: {  // glyphs: coverage = distance * scale + offset
                const float distance =
                    sampleLinear(glyphs, GlyphAtlas::kSide, GlyphAtlas::kSide, 1, at(&Vertex::u),
                                 at(&Vertex::v)).r;
                const float coverage = distance * at(&Vertex::halfHeight) + at(&Vertex::radius);
                colour.a = c.kind == kGlyph ? colour.a * clamp01(coverage) : coverage;
                break;
              }
            }
            blendInto(frame.at(x, y), colour, c.blend);
          });
        }
      }
    }
  return true;
}

bool CanvasPass::paintMeshInSoftware(SoftwareFrame& frame, const Prepared& p, const Command& c,
                                     const PixelRect& clip, const Lighting& lighting) const {
  const std::shared_ptr<const Mesh> mesh = c.mesh ? c.mesh->source.lock() : nullptr;
  if (!mesh || !c.material) return false;
  const Material& m = *c.material;
  const bool patterned = m.pattern != SurfacePattern::None;
  const bool perPixel = MeshPass::litPerPixel(m);
  const Color& lightColour = lighting.light;
  const MeshLight light{m,
                        lighting.towardsLight.normalized(),
                        rgbOf(lightColour),
                        rgbOf(lighting.skyAmbient),
                        rgbOf(lighting.groundAmbient),
                        MeshPass::specularOf(m, lightColour, patterned),
                        clamp01(m.metallic)};
  const float scale = m.patternScale > 0.05f ? m.patternScale : 0.05f;
  float nm[9];
  bool mirrors = false;
  normalMatrix(c.model, nm, mirrors);
  const bool frontIsCcw = !(c.mesh->frontIsClockwise != mirrors);
  const Mat4 toClip = p.ortho * c.model;
  const Vec3 towardsViewer{0, 0, -1};  // the interface's orthographic view

  // Per vertex: window position and depth, and what the programs pass on.
  struct Shaded {
    Vec2 at;
    float depth;
    Vec3 colour;  // lit colour (per vertex), or the colour without highlight, or the diffuse light
    Vec3 normal, half, added, object;
  };
  std::vector<Shaded> shaded(mesh->positions.size());
  for (size_t i = 0; i < shaded.size(); ++i) {
    const Vec3 position = mesh->positions[i];
    const Vec3 normal = i < mesh->normals.size() ? mesh->normals[i] : Vec3{0, 0, -1};
    Vec3 n = Vec3{nm[0] * normal.x + nm[3] * normal.y + nm[6] * normal.z,
                  nm[1] * normal.x + nm[4] * normal.y + nm[7] * normal.z,
                  nm[2] * normal.x + nm[5] * normal.y + nm[8] * normal.z}.normalized();
    if (m.doubleSided && Vec3::dot(n, towardsViewer) < 0) n = -n;
    const Vec4 clipped = times(toClip, position);
    const float w = clipped.w != 0 ? clipped.w : 1;
    Shaded& s = shaded[i];
    s.at = {(clipped.x / w * 0.5f + 0.5f) * float(frame.width),
            (clipped.y / w * 0.5f + 0.5f) * float(frame.height)};
    s.depth = clipped.z / w * 0.5f + 0.5f;
    s.normal = n;
    s.half = light.halfVector(n, towardsViewer);
    s.added = light.rim(n, towardsViewer) + rgbOf(m.emission) * m.emission.a;
    s.object = position;
    if (patterned)
      s.colour = light.diffuse(n);
    else if (perPixel)
      s.colour = mul(rgbOf(m.color), light.diffuse(n)) + s.added;
    else
      s.colour = mul(rgbOf(m.color), light.diffuse(n)) + s.added +
                 light.highlight(Vec3::dot(n, s.half));
  }

  // The model sorts against itself only: a depth buffer of its own area,
  // cleared.
  std::vector<float> depth(size_t(clip.width) * size_t(clip.height), 1.0f);
  const bool blend = m.isTransparent(), additive = m.blend == BlendMode::Additive;
  const std::vector<uint32_t>& index = mesh->indices;
  for (size_t t = 0; t + 2 < index.size(); t += 3) {
    if (index[t] >= shaded.size() || index[t + 1] >= shaded.size() || index[t + 2] >= shaded.size())
      return false;
    const Shaded& a = shaded[index[t]];
    const Shaded& b = shaded[index[t + 1]];
    const Shaded& d = shaded[index[t + 2]];
    const float area = edge(a.at, b.at, d.at);
    if (!m.doubleSided && (area > 0) != frontIsCcw) continue;  // a back face
    // Screen-space steps of the inputs, for the pattern's anti-aliasing.
    const float inv = area != 0 ? 1 / area : 0;
    const Vec3 objectDx = ((b.object - a.object) * (a.at.y - d.at.y) + (d.object - a.object) * (b.at.y - a.at.y)) * -inv;
    const Vec3 objectDy = ((b.object - a.object) * (d.at.x - a.at.x) + (d.object - a.object) * (a.at.x - b.at.x)) * -inv;
    fillTriangle(a.at, b.at, d.at, clip, [&](int x, int y, float w0, float w1, float w2) {
      const float z = a.depth * w0 + b.depth * w1 + d.depth * w2;
      float& stored = depth[size_t(y - clip.y) * size_t(clip.width) + size_t(x - clip.x)];
      if (!(z < stored) || z < 0 || z > 1) return;
      if (!blend) stored = z;
      const Vec3 colour = a.colour * w0 + b.colour * w1 + d.colour * w2;
      Vec3 lit = colour;
      if (perPixel) {
        const Vec3 n = (a.normal * w0 + b.normal * w1 + d.normal * w2).normalized();
        const Vec3 h = a.half * w0 + b.half * w1 + d.half * w2;
        const Vec3 highlight = light.highlight(Vec3::dot(n, h));
        if (patterned) {
          const Vec3 object = a.object * w0 + b.object * w1 + d.object * w2;
          const Vec3 offset{1e-6f, 1e-6f, 1e-6f};
          const Vec3 dir = (object + offset).normalized();
          const float mask = patternMask(int(m.pattern), dir, (object + objectDx + offset).normalized(),
                                         (object + objectDy + offset).normalized(), scale);
          const Vec3 base = mix(rgbOf(m.color), rgbOf(m.secondColor), mask);
          const Vec3 added = a.added * w0 + b.added * w1 + d.added * w2;
          lit = mul(base, colour) + added + mul(highlight, mix({1, 1, 1}, base * 1.6f, light.metallic));
        } else {
          lit = colour + highlight;
        }
      }
      blendInto(frame.at(x, y), {lit.x, lit.y, lit.z, m.color.a}, blend, additive);
    });
  }
  return true;
}

}  // namespace rt
