// GLSL ES 3.00 sources of the renderer's programs. Kept cheap on purpose: the
// game must hold its frame rate on a software rasteriser at phone resolution.
// Blended programs never discard: a transparent pixel blends to nothing, and
// a discard costs a software rasteriser more than the blend it saves.
#pragma once

namespace rt::shaders {

// ---- lit meshes (scene and interface) ----
// One lighting model in three parts: the diffuse light (ambient and the one
// light) and the rim, which are smooth over a surface and exact on flat
// faces when taken per vertex, and the specular highlight, which is a small
// bright spot that needs a pixel's own normal on glossy pieces. Matte pieces
// take all three per vertex (a pixel then costs almost nothing, which
// matters on a software rasteriser at phone resolution); glossy and
// patterned ones take the specular per pixel, from a normal and a half
// vector that are normalised per vertex (a pixel pays one dot product and
// one exponential).
inline constexpr const char* kMeshLighting = R"(
uniform vec4 u_emission;
uniform vec4 u_surface;  // glossiness, metallic, unlit, pattern scale
uniform vec4 u_rim;
uniform vec3 u_lightDirection;  // towards the light
uniform vec3 u_lightColor;
uniform vec3 u_skyAmbient;
uniform vec3 u_groundAmbient;

// What multiplies the base colour: ambient and diffuse light (1 when unlit).
vec3 diffuseLight(vec3 n) {
  if (u_surface.z > 0.5) return vec3(1.0);
  float ndl = max(dot(n, u_lightDirection), 0.0);
  vec3 ambient = mix(u_groundAmbient, u_skyAmbient, n.y * 0.5 + 0.5);
  return ambient + u_lightColor * (ndl * (1.0 - 0.5 * u_surface.y));
}

// The rim light, added over the lit colour where the surface turns away.
vec3 rimLight(vec3 n, vec3 v) {
  if (u_surface.z > 0.5 || u_rim.a <= 0.0) return vec3(0.0);
  float f = 1.0 - max(dot(n, v), 0.0);
  f *= f;
  return u_rim.rgb * (u_rim.a * f * f);
}

// The half vector between the light and the viewer, zero where the light is
// behind the surface (so the highlight fades out there).
vec3 halfVector(vec3 n, vec3 v) {
  return normalize(u_lightDirection + v) * step(0.0, dot(n, u_lightDirection));
}

// The specular highlight from the normal's dot product with the half vector:
// pow(x, p) as exp(p (x - 1)), the same highlight near its peak and one
// exponential instead of a logarithm and an exponential. u_specular holds
// the highlight's colour (light, strength and, but for patterned pieces,
// the metallic tint) and the power (see MeshPass), set per material.
uniform vec4 u_specular;
vec3 specular(float nh) { return exp2(u_specular.a * (nh - 1.0)) * u_specular.rgb; }
)";

inline constexpr const char* kMeshVertexHeader = R"(#version 300 es
precision highp float;
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
uniform mat4 u_model;
uniform mat4 u_viewProjection;
uniform mat3 u_normalMatrix;
// xyz: the eye position (w = 1) or the direction towards the viewer (w = 0).
uniform vec4 u_eye;
uniform vec4 u_color;
// 1 for a double-sided material: a vertex seen from behind is lit from its
// back side (exact on flat faces, where every vertex sees the same side).
uniform float u_twoSided;

// The vertex's world position, unit normal (facing the viewer on a
// double-sided material) and unit direction towards the viewer.
vec4 worldPosition;
vec3 worldNormal;
vec3 towardsViewer;
void placeVertex() {
  worldPosition = u_model * vec4(a_position, 1.0);
  worldNormal = normalize(u_normalMatrix * a_normal);
  towardsViewer = normalize(u_eye.xyz - worldPosition.xyz * u_eye.w);
  if (u_twoSided > 0.5 && dot(worldNormal, towardsViewer) < 0.0) worldNormal = -worldNormal;
  gl_Position = u_viewProjection * worldPosition;
}
)";

inline constexpr const char* kMeshVertexLitMain = R"(
out vec4 v_color;
void main() {
  placeVertex();
  vec3 n = worldNormal, v = towardsViewer;
  vec3 lit = u_color.rgb * diffuseLight(n) + rimLight(n, v) + specular(dot(n, halfVector(n, v)));
  v_color = vec4(lit + u_emission.rgb * u_emission.a, u_color.a);
}
)";

inline constexpr const char* kMeshVertexLitFragment = R"(#version 300 es
precision mediump float;
in vec4 v_color;
out vec4 o_color;
void main() { o_color = v_color; }
)";

inline constexpr const char* kMeshPixelLitVertexMain = R"(
out vec3 v_normal;
out vec3 v_half;
#ifdef PATTERNS
out vec3 v_light;   // diffuse light, for the pattern's colours
out vec3 v_added;   // rim and emission
out vec3 v_objectPosition;
#else
out vec3 v_lit;     // the colour without its specular highlight
#endif
void main() {
  placeVertex();
  vec3 n = worldNormal, v = towardsViewer;
  v_normal = n;
  v_half = halfVector(n, v);
  vec3 added = rimLight(n, v) + u_emission.rgb * u_emission.a;
#ifdef PATTERNS
  v_light = diffuseLight(n);
  v_added = added;
  v_objectPosition = a_position;
#else
  v_lit = u_color.rgb * diffuseLight(n) + added;
#endif
}
)";

inline constexpr const char* kMeshPixelLitFragmentHeader = R"(#version 300 es
precision highp float;
)";

inline constexpr const char* kMeshPixelLitFragmentMain = R"(
uniform vec4 u_color;
in vec3 v_normal;
in vec3 v_half;
out vec4 o_color;

#ifdef PATTERNS
uniform vec4 u_secondColor;
uniform int u_pattern;  // 1 stripes, 2 halves, 3 dots, 4 rings
in vec3 v_light;
in vec3 v_added;
in vec3 v_objectPosition;

// Coverage of the second colour, anti-aliased over about one pixel.
float band(float signedDistance) {
  float w = max(fwidth(signedDistance), 1e-4);
  return clamp(0.5 - signedDistance / w, 0.0, 1.0);
}

float patternMask(vec3 d, float scale) {
  if (u_pattern == 1) {
    float t = fract(d.y * 2.0 * scale + 0.25);
    return band(abs(t - 0.5) - 0.25);
  }
  if (u_pattern == 2) return band(d.x);
  if (u_pattern == 3) {
    vec2 sp = vec2(atan(d.z, d.x) * 0.954929658, asin(clamp(d.y, -1.0, 1.0)) * 1.909859317) * scale;
    vec2 cell = fract(sp) - 0.5;
    return band(length(cell) - 0.28);
  }
  if (u_pattern == 4) return band(abs(abs(d.y) - 0.38) - 0.09 / scale);
  return 0.0;
}
#else
in vec3 v_lit;
#endif

void main() {
#ifdef PATTERNS
  vec3 base = u_color.rgb;
  vec3 d = normalize(v_objectPosition + vec3(1e-6));
  base = mix(base, u_secondColor.rgb, patternMask(d, u_surface.w));
  // A metal's highlight takes the colour under it.
  vec3 lit = base * v_light + v_added + specular(dot(normalize(v_normal), v_half)) * mix(vec3(1.0), base * 1.6, u_surface.y);
#else
  vec3 lit = v_lit + specular(dot(normalize(v_normal), v_half));
#endif
  o_color = vec4(lit, u_color.a);
}
)";

// ---- the background gradient: two triangles over the whole target ----
// (A software rasteriser fills a rectangle made of two triangles fastest of
// all; one oversized triangle is clipped into pieces and costs three times
// as much.)
inline constexpr const char* kBackgroundVertex = R"(#version 300 es
uniform vec4 u_top;
uniform vec4 u_bottom;
out vec4 v_color;
const vec2 kCorners[6] = vec2[6](vec2(-1, -1), vec2(1, -1), vec2(1, 1), vec2(-1, -1), vec2(1, 1), vec2(-1, 1));
void main() {
  vec2 p = kCorners[gl_VertexID];
  v_color = mix(u_bottom, u_top, p.y * 0.5 + 0.5);
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline constexpr const char* kBackgroundFragment = R"(#version 300 es
precision highp float;
in vec4 v_color;
out vec4 o_color;
void main() { o_color = v_color; }
)";

// ---- trails and particles: camera-facing strips and sprites ----
inline constexpr const char* kEffectVertex = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_color;
layout(location = 2) in vec3 a_shape;  // uv, and 1 for a round sprite or 0 for a strip
uniform mat4 u_viewProjection;
out vec4 v_color;
out vec3 v_shape;
void main() {
  v_color = a_color;
  v_shape = a_shape;
  gl_Position = u_viewProjection * vec4(a_position, 1.0);
}
)";

inline constexpr const char* kEffectFragment = R"(#version 300 es
precision highp float;
in vec4 v_color;
in vec3 v_shape;
out vec4 o_color;
void main() {
  vec2 p = v_shape.xy * 2.0 - 1.0;
  float r = mix(abs(p.x), length(p), v_shape.z);
  o_color = vec4(v_color.rgb, v_color.a * clamp((1.0 - r) * 3.0, 0.0, 1.0));
}
)";

// ---- the interface ----
// Four programs, one per kind of piece, so each pixel pays only for what it
// needs (a software rasteriser runs both sides of a branch).
inline constexpr const char* kUiVertex = R"(#version 300 es
layout(location = 0) in vec2 a_position;  // canvas units
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_local;     // window pixels from the rectangle's centre
// Rounded pieces: half width, half height, radius (window pixels). Glyphs:
// the scale and offset that turn the distance field into coverage, in y, z.
layout(location = 4) in vec3 a_shape;
uniform vec4 u_toClip;  // canvas units to clip space: scale xy, then offset zw
out vec2 v_uv;
out vec4 v_color;
out vec2 v_local;
out vec3 v_shape;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  v_local = a_local;
  v_shape = a_shape;
  gl_Position = vec4(a_position * u_toClip.xy + u_toClip.zw, 0.0, 1.0);
}
)";

// Plain colour: the large areas (panel middles, bars, dim layers).
inline constexpr const char* kUiSolidFragment = R"(#version 300 es
precision mediump float;
in vec4 v_color;
out vec4 o_color;
void main() { o_color = v_color; }
)";

// Coverage of a rounded rectangle from its distance, anti-aliased over a
// pixel (the shape comes in window pixels); shared by the two rounded
// programs (see CanvasPass::init).
inline constexpr const char* kUiRoundedCoverage = R"(#version 300 es
precision highp float;
in vec2 v_uv;
in vec4 v_color;
in vec2 v_local;
in vec3 v_shape;
out vec4 o_color;
float roundedCoverage() {
  float radius = v_shape.z;
  if (radius <= 0.0) return 1.0;
  vec2 q = abs(v_local) - v_shape.xy + radius;
  float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
  return clamp(0.5 - d, 0.0, 1.0);
}
)";

inline constexpr const char* kUiRoundedMain = R"(
void main() {
  o_color = vec4(v_color.rgb, v_color.a * roundedCoverage());
}
)";

inline constexpr const char* kUiSpriteMain = R"(
uniform sampler2D u_texture;
void main() {
  vec4 c = texture(u_texture, v_uv) * v_color;
  c.a *= roundedCoverage();
  o_color = c;
}
)";

// A glyph from the distance-field atlas (0.5 is the outline); a shadow's
// softness widens the edge into a blur. Shared by the two glyph programs
// (see CanvasPass::init): coverage = distance * scale + offset.
inline constexpr const char* kUiGlyphInputs = R"(#version 300 es
precision mediump float;
uniform sampler2D u_texture;
in vec2 v_uv;
in vec4 v_color;
in vec3 v_shape;
out vec4 o_color;
float coverage() { return texture(u_texture, v_uv).r * v_shape.y + v_shape.z; }
)";

inline constexpr const char* kUiGlyphMain = R"(
void main() {
  o_color = vec4(v_color.rgb, v_color.a * clamp(coverage(), 0.0, 1.0));
}
)";

// A glyph of an opaque colour: the coverage goes out as the alpha
// unclamped, as a fixed-point framebuffer clamps a pixel's colour to 0..1
// before blending it.
inline constexpr const char* kUiOpaqueColourGlyphMain = R"(
void main() {
  o_color = vec4(v_color.rgb, coverage());
}
)";

}  // namespace rt::shaders
