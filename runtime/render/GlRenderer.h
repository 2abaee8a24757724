// GlRenderer: the OpenGL ES 3.0 backend. Draws one frame of a World into the
// framebuffer bound when render() is called:
//   1. every enabled Canvas is laid out (by sort order, each tree walked in
//      pre-order) and its geometry uploaded,
//   2. with a main camera, into the scene target (see SceneTarget): the
//      camera's background gradient and the canvases behind the scene
//      (kBehindSceneSortOrder); where opaque interface over the scene covers
//      much of the screen, its depth is marked first so the scene behind it
//      is not shaded; then the opaque meshes of the 3D scene, near to far
//      (back faces culled, depth-tested), the transparent ones far to near,
//      trails and particles,
//   3. the other canvases, over the scene, without depth (a model under a
//      canvas is drawn with its back faces culled, right for the convex
//      models an interface shows, such as balls); with a camera into the
//      scene target, which is then copied to the framebuffer; without one
//      straight into the cleared framebuffer.
// Needs a current OpenGL ES 3.0 context for its whole life (the main loop
// makes one, windowed or offscreen). Never touches the World's state: the
// same frames run with or without it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/render/CanvasPass.h"
#include "runtime/render/EffectPass.h"
#include "runtime/render/Font.h"
#include "runtime/render/GlyphAtlas.h"
#include "runtime/render/GpuMeshCache.h"
#include "runtime/render/Lighting.h"
#include "runtime/render/MeshPass.h"
#include "runtime/render/SceneTarget.h"
#include "runtime/render/SoftwareFrame.h"
#include "runtime/render/SpriteTextureCache.h"
#include "runtime/render/StreamBufferPool.h"
#include "runtime/ui/SpritePainter.h"

namespace rt {

class Camera;
class MeshRenderer;
class World;
struct WarmUpScene;

struct RenderStats {
  int sceneMeshes = 0;      // meshes drawn in the 3D scene
  int effectDraws = 0;      // trail and particle batches
  int sceneRegions = 0;     // scissored parts the scene was drawn in, 1 for the whole frame
  int canvases = 0;
  CanvasPassStats ui;       // summed over the canvases
  int64_t frameCount = 0;   // frames rendered so far
};

class GlRenderer {
 public:
  // Builds the programs and loads the font (a missing font is a warning in
  // `warning`: texts are then skipped). nullptr with the reason in `error`
  // when the GL context cannot run the renderer.
  static std::unique_ptr<GlRenderer> create(std::string* error, std::string* warning = nullptr,
                                            const std::string& fontPath = Font::kDefaultPath);
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Draws `world` into the current framebuffer of width x height pixels.
  void render(World& world, int width, int height);

  // Canvases whose sort order is at or below this draw behind the 3D scene
  // (a backdrop): after the camera's background, before the meshes, and they
  // hide none of the scene. Without a camera they simply draw first.
  static constexpr int kBehindSceneSortOrder = -1000;

  // Takes first-use costs out of the game's frames, one short step per call
  // (for idle time between frames). First every GL program defined and not
  // built yet, one a step, drawing nothing (a program the driver refuses is
  // reported in `world`'s log): the last one lets the shader compiler go
  // (see GlProgram.h) before anything below fills the heap. Then the
  // driver: a software rasteriser
  // makes a shader variant for every program and state at its first draw
  // (tens of milliseconds each with a cold shader cache, a few with a warm
  // one), and glyph distance fields are made when a text first shows. So the
  // first steps draw parts of a private scene with one of every kind of piece
  // (see warm_up_scene.h) into the framebuffer's corner of kWarmUpPixels
  // squared, without clearing it: the caller must render() a frame over it
  // before presenting, which repaints every pixel. Then `world`: the sprites
  // of its shown canvases' active images that are not uploaded yet (a widget
  // about to fade in) are painted and uploaded, for about kWarmUpStepSeconds
  // a call. Returns false when there was nothing left to do.
  bool warmUp(World& world);
  // After the warm-up, in idle time: every deferred sprite the world holds
  // that is not painted yet (the screens still to come) is handed to a
  // helper thread that paints it ahead of its first show, once per loaded
  // scene. Where there are no threads they are painted here, for about
  // kWarmUpStepSeconds a call. Returns false when there is nothing left for
  // this thread to do.
  bool paintSpritesAhead(World& world);
  static constexpr double kWarmUpStepSeconds = 0.002;
  static constexpr int kWarmUpPixels = 4;

  // Whether frames without a camera (interface only: the loading screen) are
  // painted in main memory until the warm-up has compiled the driver's
  // programs (at most kSoftwareFrameLimit frames), where the GL is itself a
  // software rasteriser (Mesa's, SwiftShader): with a cold shader cache the
  // first frame then waits for no compiled program at all (see
  // SoftwareFrame.h). A GPU compiles its programs without such a wait, and
  // draws faster than this. For a window; off by default.
  void setPaintsColdFramesInSoftware(bool on);
  static constexpr int64_t kSoftwareFrameLimit = 120;
  // Whether the last frame was painted in main memory.
  bool lastFramePaintedInSoftware() const { return lastInSoftware_; }

  Lighting& lighting() { return lighting_; }
  const RenderStats& lastFrame() const { return stats_; }
  const Font* font() const { return font_.get(); }

 private:
  GlRenderer();
  void drawScene(World& world, const Camera& camera, int width, int height);
  bool uploadPendingSprites(World& world);

  Lighting lighting_;
  std::unique_ptr<Font> font_;
  std::unique_ptr<GlyphAtlas> atlas_;
  GpuMeshCache meshes_;
  StreamBufferPool streams_;
  std::unique_ptr<SpriteTextureCache> sprites_;
  MeshPass meshPass_;
  EffectPass effectPass_;
  std::unique_ptr<CanvasPass> canvasPass_;
  SceneTarget sceneTarget_;
  GlProgram background_;
  GLint backgroundTop_ = -1, backgroundBottom_ = -1;
  std::string programError_;
  GLuint emptyVao_ = 0;
  RenderStats stats_;
  int64_t frames_ = 0;
  // The warm-up's private scene, while it lasts; the frame-start clear is
  // skipped for its draws.
  std::unique_ptr<World> warmWorld_;
  std::unique_ptr<WarmUpScene> warmScene_;
  size_t warmStep_ = 0;
  bool driverWarm_ = false;
  bool warming_ = false;
  bool warnedNoTarget_ = false;
  SpritePainter spritePainter_;
  const World* spritesHandedWorld_ = nullptr;  // the scene whose sprites went to the painter
  int spritesHandedForLoad_ = -1;
  bool paintsColdFramesInSoftware_ = false;
  bool lastInSoftware_ = false;
  SoftwareFrame softwareFrame_;
  struct Draw {
    const MeshRenderer* renderer;
    const GpuMeshCache::Entry* mesh;
    Mat4 model;
    float depth;
    PixelRect bounds;  // on screen, where the frame is drawn in regions
  };
  std::vector<Draw> opaque_, transparent_;
};

}  // namespace rt
