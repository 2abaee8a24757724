#include "runtime/render/GlRenderer.h"

#include <algorithm>
#include <chrono>

#include "runtime/render/Camera.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/render/ParticleSystem.h"
#include "runtime/render/TrailRenderer.h"
#include "runtime/render/gl_driver.h"
#include "runtime/render/gl_shaders.h"
#include "runtime/render/sprites_about_to_show.h"
#include "runtime/render/warm_up_scene.h"
#include "runtime/scene/SceneObject.h"
#include "runtime/scene/World.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/RectTransform.h"

namespace rt {

namespace {

// Whether an object belongs to an interface tree (its models are drawn by
// the canvas, in canvas units).
bool underCanvas(const SceneObject& o) {
  for (const SceneObject* p = &o; p; p = p->parent())
    if (p->getComponent<Canvas>()) return true;
  return false;
}

// Frames between sweeps of the caches for meshes and sprites that are gone.
constexpr int kGarbageInterval = 300;

}  // namespace

std::unique_ptr<GlRenderer> GlRenderer::create(std::string* error, std::string* warning,
                                               const std::string& fontPath) {
  std::unique_ptr<GlRenderer> r(new GlRenderer);
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (!version) {
    if (error) *error = "no current OpenGL ES context";
    return nullptr;
  }
  if (!r->meshPass_.init(error) || !r->effectPass_.init(error)) return nullptr;
  // Every program is built when it first draws: a cold start compiles only
  // what its first frame shows, and the warm-up builds the rest in idle time.
  r->background_.define("background", shaders::kBackgroundVertex, shaders::kBackgroundFragment);
  glGenVertexArrays(1, &r->emptyVao_);
  r->sprites_ = std::make_unique<SpriteTextureCache>();
  r->canvasPass_ = std::make_unique<CanvasPass>(*r->sprites_, r->meshes_, r->meshPass_, r->streams_);
  if (!r->canvasPass_->init(error)) return nullptr;

  std::string why;
  r->font_ = Font::load(fontPath, &why);
  if (r->font_) {
    r->atlas_ = std::make_unique<GlyphAtlas>(*r->font_);
    r->canvasPass_->setFont(r->font_.get(), r->atlas_.get());
  } else if (warning) {
    *warning = why;
  }
  return r;
}

GlRenderer::GlRenderer() = default;

void GlRenderer::setPaintsColdFramesInSoftware(bool on) {
  paintsColdFramesInSoftware_ = on && isSoftwareRasteriser();
}

GlRenderer::~GlRenderer() {
  if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
}

void GlRenderer::render(World& world, int width, int height) {
  stats_ = RenderStats{};
  if (width <= 0 || height <= 0) return;
  GLint destination = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &destination);
  streams_.beginFrame();
  glViewport(0, 0, width, height);
  glDisable(GL_DITHER);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  // Until the driver is warm, an interface-only frame may be painted in main
  // memory (see setPaintsColdFramesInSoftware).
  const bool mayPaintInSoftware = paintsColdFramesInSoftware_ && !warming_ && !driverWarm_ &&
                                  frames_ < kSoftwareFrameLimit;
  canvasPass_->keepGeometryInMemory(mayPaintInSoftware);
  lastInSoftware_ = false;
  // The interface is laid out first, so its opaque parts can keep the scene
  // from shading pixels they cover.
  canvasPass_->beginFrame();
  for (Canvas* canvas : Canvas::inDrawOrder(world)) {
    canvasPass_->prepare(*canvas,
                         canvas->sortOrder() <= kBehindSceneSortOrder ? CanvasPass::kBehindScene
                                                                      : CanvasPass::kOverScene,
                         world.log(), stats_.ui);
    ++stats_.canvases;
  }

  Camera* camera = Camera::main(world);
  if (mayPaintInSoftware && !camera &&
      sceneTarget_.prepare(GLuint(destination), width, height, false)) {
    // Painted into the scene target's picture, which the window's copy
    // takes as it is (see SoftwareFrame.h); the frames with a camera that
    // follow use the same target.
    lastInSoftware_ = softwareFrame_.reset(width, height, sceneTarget_.flipsY()) &&
                      canvasPass_->paintInSoftware(softwareFrame_, lighting_);
    if (lastInSoftware_) {
      sceneTarget_.uploadPicture(softwareFrame_.bgra);
      sceneTarget_.copyToDestination();
    }
    softwareFrame_.release();  // only the first frames are painted so
  }
  if (lastInSoftware_) {
    // Painted: nothing more to draw.
  } else if (camera && sceneTarget_.prepare(GLuint(destination), width, height, warming_)) {
    drawScene(world, *camera, width, height);
    // The interface goes into the target too, without its depth: the
    // rasteriser can still be drawing the scene while the interface is
    // sent, and the one copy to the destination comes last.
    sceneTarget_.bindColourOnly();
    canvasPass_->setTarget(height, sceneTarget_.flipsY());
    canvasPass_->drawPrepared(CanvasPass::kOverScene, lighting_, stats_.ui);
    sceneTarget_.copyToDestination();
  } else {
    // Without a camera (or without an offscreen target, where the driver
    // refuses one) everything is drawn straight into the destination.
    if (camera && !warnedNoTarget_) {
      world.log().warning(
          "render: no offscreen target for the 3D scene; it is drawn straight into the window, "
          "which may have no depth buffer");
      warnedNoTarget_ = true;
    }
    if (!warming_) {
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    canvasPass_->setTarget(height, false);
    if (camera)
      drawScene(world, *camera, width, height);
    else
      canvasPass_->drawPrepared(CanvasPass::kBehindScene, lighting_, stats_.ui);
    canvasPass_->drawPrepared(CanvasPass::kOverScene, lighting_, stats_.ui);
  }
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);

  // A program the driver refused draws nothing; say so once for each.
  for (std::string e : {std::move(programError_), meshPass_.takeError(), effectPass_.takeError(),
                        canvasPass_->takeError()})
    if (!e.empty()) world.log().error("render: " + e);
  programError_.clear();

  stats_.frameCount = ++frames_;
  if (frames_ % kGarbageInterval == 0) {
    meshes_.collectGarbage();
    sprites_->collectGarbage();
  }
}

bool GlRenderer::warmUp(World& world) {
  if (driverWarm_) return uploadPendingSprites(world);
  if (!warmWorld_) {
    warmWorld_ = std::make_unique<World>();
    warmWorld_->log().setEchoToStderr(false);
    warmWorld_->screen().width = kWarmUpPixels;
    warmWorld_->screen().height = kWarmUpPixels;
    warmScene_ = std::make_unique<WarmUpScene>(buildWarmUpScene(*warmWorld_));
  }
  if (warmStep_ < warmScene_->steps.size()) {
    showWarmUpStep(*warmScene_, warmStep_++);
    const RenderStats stats = stats_;
    const int64_t frames = frames_;
    warming_ = true;
    render(*warmWorld_, kWarmUpPixels, kWarmUpPixels);
    warming_ = false;
    stats_ = stats;
    frames_ = frames;
    glFlush();  // the next frame starts a scene of its own
    return true;
  }
  // The driver is warm: drop the scene (the caches let its meshes and sprites
  // go at their next sweep).
  warmWorld_.reset();
  warmScene_.reset();
  driverWarm_ = true;
  return true;
}

bool GlRenderer::paintSpritesAhead(World& world) {
  if (spritesHandedWorld_ != &world || spritesHandedForLoad_ != world.sceneLoadCount()) {
    spritesHandedWorld_ = &world;
    spritesHandedForLoad_ = world.sceneLoadCount();
    std::vector<SpriteRef> unpainted;
    forEachSpriteInWorld(world, [&](const SpriteRef& sprite) {
      if (!sprite->isPainted()) unpainted.push_back(sprite);
      return true;
    });
    spritePainter_.add(unpainted);
  }
  if (spritePainter_.start()) return false;  // the helper paints them
  const auto start = std::chrono::steady_clock::now();
  const auto budget = std::chrono::duration<double>(kWarmUpStepSeconds);
  while (spritePainter_.paintOneNow())
    if (std::chrono::steady_clock::now() - start > budget) return true;
  return false;
}

bool GlRenderer::uploadPendingSprites(World& world) {
  const auto start = std::chrono::steady_clock::now();
  const auto budget = std::chrono::duration<double>(kWarmUpStepSeconds);
  bool uploaded = false, more = false;
  forEachSpriteAboutToShow(world, [&](const SpriteRef& sprite) {
    if (sprites_->contains(*sprite)) return true;
    if (uploaded && std::chrono::steady_clock::now() - start > budget) {
      more = true;
      return false;
    }
    sprites_->get(sprite);
    // A sprite without pixels is never cached: do not count it as work done.
    uploaded = uploaded || sprites_->contains(*sprite);
    return true;
  });
  return uploaded || more;
}

namespace {

// Runs `draw` once for each region that `bounds` touches, scissored to it
// (unscissored when the regions are the whole frame).
template <class F>
void inRegions(const SceneRegions& regions, const PixelRect& bounds, F&& draw) {
  if (regions.isWhole()) {
    glDisable(GL_SCISSOR_TEST);
    draw();
    return;
  }
  glEnable(GL_SCISSOR_TEST);
  regions.forEachTouching(bounds, [&](const PixelRect& r) {
    glScissor(r.x, r.y, r.width, r.height);
    draw();
  });
}

}  // namespace

void GlRenderer::drawScene(World& world, const Camera& camera, int width, int height) {
  const float aspect = float(width) / float(height);
  const Mat4 view = camera.viewMatrix();
  const Mat4 viewProjection = camera.projectionMatrix(aspect) * view;
  const Vec3 eye = camera.transform().position();
  const Quat turn = camera.transform().rotation();

  // Into the scene target when there is one (see SceneTarget), drawn upside
  // down there when it is copied to the window.
  const bool toTarget = sceneTarget_.ready();
  const bool flipped = toTarget && sceneTarget_.flipsY();
  const Mat4 drawnViewProjection = flipped ? SceneTarget::flippedY(viewProjection) : viewProjection;
  canvasPass_->setTarget(height, flipped);
  // Where the interface's opaque panels leave the scene to show.
  PixelRect covered = canvasPass_->largestCoveredRect();
  if (flipped) covered.y = height - covered.y - covered.height;
  const SceneRegions regions = SceneRegions::around(covered, width, height);
  const PixelRect frame{0, 0, width, height};
  stats_.sceneRegions = int(regions.rects().size());

  opaque_.clear();
  transparent_.clear();
  for (MeshRenderer* r : world.findObjectsOfType<MeshRenderer>()) {
    if (!r->enabled() || !r->material || underCanvas(r->object())) continue;
    const GpuMeshCache::Entry* e = meshes_.get(r->mesh);
    if (!e) continue;
    Mat4 model = r->transform().localToWorld();
    // A mesh wholly outside the frame is not sent: the driver would shade
    // its vertices and set up its triangles only to clip them all away (a
    // tower's rings above and below the view are most of its pieces).
    const PixelRect bounds =
        screenBoundsOfBox(drawnViewProjection * model, e->boundsMin, e->boundsMax, width, height);
    if (bounds.empty()) continue;
    // Sorted by the middle of the mesh's bounds, not its origin: the pieces of
    // a ring share the ring's origin, and the near ones should go first.
    Draw d{r, e, model, view.transformPoint(model.transformPoint(e->middle)).z,
           regions.isWhole() ? frame : bounds};
    (r->material->isTransparent() ? transparent_ : opaque_).push_back(d);
  }
  // Opaque: near to far, so hidden pixels fail the depth test before shading.
  std::stable_sort(opaque_.begin(), opaque_.end(),
                   [](const Draw& a, const Draw& b) { return a.depth < b.depth; });
  // Transparent: far to near.
  std::stable_sort(transparent_.begin(), transparent_.end(),
                   [](const Draw& a, const Draw& b) { return a.depth > b.depth; });

  // The background: a rectangle over the target, without depth, which a
  // software rasteriser fills fastest of all (measured: drawing it after the
  // opaque meshes, depth-tested, costs more than the pixels it saves).
  if (toTarget) sceneTarget_.bindColourOnly();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);  // whatever winding the last mesh of a frame left set
  glDepthMask(GL_FALSE);
  const bool background = background_.built() || background_.ensureBuilt(&programError_);
  if (background && backgroundTop_ < 0) {
    backgroundTop_ = background_.uniform("u_top");
    backgroundBottom_ = background_.uniform("u_bottom");
  }
  background_.use();
  const Color& top = flipped ? camera.backgroundBottom : camera.backgroundTop;
  const Color& bottom = flipped ? camera.backgroundTop : camera.backgroundBottom;
  glUniform4f(backgroundTop_, top.r, top.g, top.b, 1);
  glUniform4f(backgroundBottom_, bottom.r, bottom.g, bottom.b, 1);
  glBindVertexArray(emptyVao_);
  if (background) inRegions(regions, frame, [] { glDrawArrays(GL_TRIANGLES, 0, 6); });
  glDisable(GL_SCISSOR_TEST);  // the depth clear below is for the whole target
  glDepthMask(GL_TRUE);
  canvasPass_->drawPrepared(CanvasPass::kBehindScene, lighting_, stats_.ui);
  // The part of the depth range this frame uses (see DepthSlices). A warm-up
  // draw only builds programs: it keeps what depth it finds and leaves the
  // clear to the next frame. The window has no depth to keep.
  DepthSlices::Slice slice{0, 1, false};
  if (toTarget) {
    sceneTarget_.bindWithDepth();
    if (warming_)
      sceneTarget_.depthDisturbed();
    else
      slice = sceneTarget_.nextDepthSlice();
    if (slice.clear) glClear(GL_DEPTH_BUFFER_BIT);
  }
  constexpr double kOccluderShare = 0.3;
  if (canvasPass_->occludedPixels() - double(width * height - regions.area()) >=
      kOccluderShare * width * height)
    canvasPass_->drawOccluders(slice.nearest);
  glDepthRangef(slice.nearest, slice.farthest);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_BLEND);
  meshPass_.begin(drawnViewProjection, {eye.x, eye.y, eye.z, 1}, lighting_, flipped);
  for (const Draw& d : opaque_)
    inRegions(regions, d.bounds, [&] { meshPass_.draw(*d.mesh, d.model, *d.renderer->material); });
  meshPass_.end();

  if (!transparent_.empty()) {
    meshPass_.begin(drawnViewProjection, {eye.x, eye.y, eye.z, 1}, lighting_, flipped);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    for (const Draw& d : transparent_) {
      if (d.renderer->material->blend == BlendMode::Additive)
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
      else
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      inRegions(regions, d.bounds,
                [&] { meshPass_.draw(*d.mesh, d.model, *d.renderer->material); });
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  meshPass_.end();
  glDisable(GL_SCISSOR_TEST);
  stats_.sceneMeshes = int(opaque_.size() + transparent_.size());

  effectPass_.begin(eye, turn * Vec3{1, 0, 0}, turn * Vec3{0, 1, 0});
  double now = world.time().time;
  for (TrailRenderer* t : world.findObjectsOfType<TrailRenderer>())
    if (t->enabled()) effectPass_.add(*t, now);
  for (ParticleSystem* p : world.findObjectsOfType<ParticleSystem>())
    if (p->enabled()) effectPass_.add(*p);
  stats_.effectDraws = effectPass_.draw(drawnViewProjection, streams_);
  glDepthRangef(0, 1);
}

}  // namespace rt
