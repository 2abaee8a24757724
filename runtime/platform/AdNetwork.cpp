/*
 * Simulates two advert services inside the game: banners, interstitials and a rewarded video on
 * one side, and video placements with observers on the other. Loads and fills are answered by
 * tasks posted to the PlatformQueue after the set latency, and the mode and the online state at
 * that moment decide how a load is answered. The interstitial, the rewarded video and the
 * placement video share the single card_, so a show is refused while another card is up. showCard
 * resets the card before its widgets are built, pausedFrame then advances it, and
 * closeInterstitial or endVideo takes it down. Events are posted instead of being called from
 * inside the request, so a handler runs after the state it reports has been set.
 */
#include "runtime/platform/AdNetwork.h"

#include <algorithm>
#include <cmath>

#include "runtime/platform/PlatformQueue.h"
#include "runtime/platform/overlay_widgets.h"
#include "runtime/scene/SceneObject.h"

namespace rt {

namespace {

// One table serves both directions, parseAdMode and adModeName, so a new mode needs a single row
// here. The text for NoFill is "none".
constexpr struct {
  AdMode mode;
  std::string_view name;
} kModeNames[] = {
    {AdMode::Interactive, "interactive"}, {AdMode::Finish, "finish"}, {AdMode::Skip, "skip"},
    {AdMode::Fail, "fail"},               {AdMode::NoFill, "none"},
};

// Runs a copy of a handler, so the handler may replace or destroy its owner.
template <class Fn, class... Args>
void fire(const Fn& handler, Args&&... args) {
  // An empty handler is skipped, so callers pass optional events without testing them first.
  if (!handler) return;
  Fn copy = handler;
  copy(std::forward<Args>(args)...);
}

// A value that is not finite, or is negative, becomes 0 rather than the maximum. With max 60, 75
// gives 60, while infinity gives 0.
float clampSeconds(float s, float max) {
  if (!std::isfinite(s) || s < 0) return 0;
  return std::min(s, max);
}

// Sizes are in canvas units, and the offsets in the build functions count from the parent's
// middle. The 1200 high card reaches from -600 to 600, so the close button, 140 high at -460, ends
// at -530 and stays inside.
constexpr Vec2 kCardSize{900, 1200};
constexpr Vec2 kVideoSize{960, 540};
constexpr Vec2 kButtonSize{420, 140};
constexpr Color kVideoBackdrop{0.02f, 0.02f, 0.04f, 0.94f};
constexpr Color kVideoScreen = Color::rgb(0x1B1E2E);
constexpr Color kBannerFill = Color::rgb(0xF4F5FA);
constexpr Color kBannerFrame = Color::rgb(0x23263A);
constexpr float kBannerFrameWidth = 6;
constexpr Color kProgressTrack{1, 1, 1, 0.15f};

}  // namespace

// The match is exact, case included; an unknown name gives nullopt, leaving the caller to choose
// what to do.
std::optional<AdMode> parseAdMode(std::string_view name) {
  for (auto& m : kModeNames)
    if (m.name == name) return m.mode;
  return std::nullopt;
}

std::string_view adModeName(AdMode mode) {
  for (auto& m : kModeNames)
    if (m.mode == mode) return m.name;
  return "interactive";
}

// The queue is fetched here and kept by reference for post(). The destructor looks it up again
// instead of trusting that reference.
AdNetwork::AdNetwork(World& world) : world_(world), queue_(world.system<PlatformQueue>()) {}

AdNetwork::~AdNetwork() {
  // The queue is a sibling system: it may already be gone when the World is
  // torn down, and then it has no tasks left to run anyway.
  if (PlatformQueue* q = world_.findSystem<PlatformQueue>()) q->cancelOwner(this);
}

// The owner passed with each task is what lets the destructor cancel them. Tasks capture `this`,
// so work posted for this object should go through here.
void AdNetwork::post(float delay, std::function<void()> task) {
  queue_.post(this, delay, std::move(task));
}

void AdNetwork::setMode(AdMode mode) {
  // Taken before mode_ is overwritten, since the old mode is needed to tell whether fill has just
  // come back.
  bool leavingNoFill = mode_ == AdMode::NoFill && mode != AdMode::NoFill;
  mode_ = mode;
  // Filled placements were held back from observers while there was no fill.
  if (leavingNoFill && videoInitialized_)
    for (auto& p : placements_)
      if (p.filled) {
        std::string name = p.name;
        // The task holds its own copy of the name and asks canShowVideo again when it runs,
        // because the mode, the connection or the card may have changed since it was posted.
        post(0, [this, name] {
          if (canShowVideo(name)) notifyObservers([&](auto& o) { fire(o.ready, name); });
        });
      }
}

void AdNetwork::setLatency(float seconds) { latency_ = clampSeconds(seconds, 60); }

void AdNetwork::setVideoSeconds(float seconds) {
  videoSeconds_ = clampSeconds(seconds, kMaxVideoSeconds);
}

// Gives the reason a load fails now, or nullopt if it succeeds. Being offline comes before the
// mode, so an offline device reports the network error even under NoFill. The load tasks call it
// when the answer is due, so a mode set during the wait still counts.
std::optional<std::string> AdNetwork::loadFailure() const {
  if (!online()) return "network error: no internet connection";
  if (mode_ == AdMode::NoFill) return "no fill";
  if (mode_ == AdMode::Fail) return "internal error";
  return std::nullopt;
}

// ---------------------------------------------------------------- initialise

void AdNetwork::initialize(std::function<void()> done) {
  // Callers queue up here whatever the state, so several calls before start-up is over share one
  // task and are told in the order they called.
  if (done) initDone_.push_back(std::move(done));
  if (initialized_) {
    // Already up: the new caller still hears it on a later frame.
    post(0, [this] {
      // The list is moved out before any callback runs, so a callback may call initialize again:
      // its entry goes into the emptied list and waits for its own task instead of growing the
      // list being walked.
      auto waiting = std::move(initDone_);
      initDone_.clear();
      for (auto& fn : waiting) fire(fn);
    });
    return;
  }
  if (initializing_) return;
  initializing_ = true;
  post(0, [this] {
    initializing_ = false;
    initialized_ = true;
    auto waiting = std::move(initDone_);
    initDone_.clear();
    for (auto& fn : waiting) fire(fn);
  });
}

// ---------------------------------------------------------------- banners

AdNetwork::Banner* AdNetwork::banner(Handle h, const char* action) {
  // Lookup for calls made by the game: an unknown handle is logged with the action's name and
  // ignored. Queries use findBanner, which stays silent.
  auto it = banners_.find(h);
  if (it != banners_.end()) return &it->second;
  world_.log().warning(std::string("ads: ") + action + " of an unknown banner " +
                       std::to_string(h) + " ignored");
  return nullptr;
}

const AdNetwork::Banner* AdNetwork::findBanner(Handle h) const {
  auto it = banners_.find(h);
  return it == banners_.end() ? nullptr : &it->second;
}

AdNetwork::Handle AdNetwork::createBanner(std::string_view unitId, int widthDp, int heightDp,
                                          BannerEdge edge, AdUnitEvents events) {
  // Banners and interstitials draw from the same counter, so one handle never names both. Creating
  // only records the unit; nothing is seen until it has both loaded and been asked for.
  Handle h = nextHandle_++;
  Banner& b = banners_[h];
  b.unitId = std::string(unitId);
  // A strip needs some height; width 0 is the smart banner (canvas width).
  b.widthDp = std::max(0, widthDp);
  // A height of zero or less becomes 50 dp. A negative width has already become 0, so it too
  // selects the smart banner.
  b.heightDp = heightDp > 0 ? heightDp : 50;
  b.edge = edge;
  b.events = std::move(events);
  return h;
}

void AdNetwork::loadBanner(Handle h, const AdRequest&) {
  Banner* b = banner(h, "load");
  // Only a load still under way blocks another. A loaded banner may be loaded again, and if that
  // fails `loaded` stays true, so the strip already up remains.
  if (!b || b->loading) return;
  b->loading = true;
  // The task keeps the handle, not the pointer, because the banner may be destroyed during the
  // wait.
  post(latency_, [this, h] {
    auto it = banners_.find(h);
    if (it == banners_.end()) return;  // destroyed while loading
    Banner& answered = it->second;
    answered.loading = false;
    if (auto why = loadFailure()) {
      fire(answered.events.failedToLoad, *why);
      return;
    }
    answered.loaded = true;
    // The strip is brought up to date before the event, so a handler that asks isBannerVisible
    // sees the new state. The handler may also destroy the banner, so nothing touches `answered`
    // after the event.
    refreshBanner(h);
    fire(answered.events.loaded);
  });
}

void AdNetwork::showBanner(Handle h) {
  if (Banner* b = banner(h, "show")) {
    // Showing before the load has finished is allowed: the wish is remembered and the load's
    // answer puts the strip up.
    b->wanted = true;
    refreshBanner(h);
  }
}

void AdNetwork::hideBanner(Handle h) {
  if (Banner* b = banner(h, "hide")) {
    b->wanted = false;
    refreshBanner(h);
  }
}

void AdNetwork::destroyBanner(Handle h) {
  Banner* b = banner(h, "destroy");
  if (!b) return;
  // The canvas is dismissed first, since erasing the entry drops the reference to it.
  overlay::dismiss(world_, b->canvas.get());
  banners_.erase(h);
}

bool AdNetwork::isBannerLoaded(Handle h) const {
  const Banner* b = findBanner(h);
  return b && b->loaded;
}

bool AdNetwork::isBannerVisible(Handle h) const { return bannerStrip(h) != nullptr; }

SceneObject* AdNetwork::bannerStrip(Handle h) const {
  const Banner* b = findBanner(h);
  if (!b) return nullptr;
  SceneObject* strip = b->strip.get();
  // A hidden banner keeps its strip, so existence is not enough: only one active in the hierarchy
  // counts as visible.
  return strip && strip->activeInHierarchy() ? strip : nullptr;
}

// Brings the canvas in line with `loaded` and `wanted`, and may be called at any time. The widgets
// are built the first time both are true; after that hiding and showing only toggle the canvas.
void AdNetwork::refreshBanner(Handle h) {
  auto it = banners_.find(h);
  if (it == banners_.end()) return;
  Banner& b = it->second;
  bool visible = b.loaded && b.wanted;
  if (visible && !b.canvas) buildBannerStrip(b);
  if (SceneObject* c = b.canvas.get()) c->setActive(visible);
}

void AdNetwork::buildBannerStrip(Banner& b) {
  Canvas& canvas = overlay::createCanvas(world_, "AdBanner", overlay::kBannerSortOrder);
  RectTransform& strip = RectTransform::create(world_, "Strip", &canvas.object());
  // Used for the anchors and the pivot alike, so the strip lies against its edge and extends into
  // the canvas: 1 hangs it from the top, 0 stands it on the bottom.
  float y = b.edge == BannerEdge::Top ? 1.0f : 0.0f;
  float height = float(b.heightDp) * kCanvasUnitsPerDp;
  if (b.widthDp == 0) {
    strip.setAnchors({0, y}, {1, y});  // the smart banner spans the width
    strip.setPivot({0.5f, y});
    // With anchors at both sides the width is a difference from the parent's, so 0 means exactly
    // the canvas width.
    strip.setSizeDelta({0, height});
  } else {
    strip.setAnchors({0.5f, y}, {0.5f, y});
    strip.setPivot({0.5f, y});
    strip.setSize({float(b.widthDp) * kCanvasUnitsPerDp, height});
  }
  strip.setAnchoredPosition({0, 0});
  // Framed as an advert: a dark frame, a light card inset in it, the "AD"
  // badge at its left, the unit's line and a call to action at its right.
  // Everything hangs on the strip's edges, so a smart banner keeps its frame
  // at any window width.
  Image& frame = strip.object().addComponent<Image>();
  frame.setColor(kBannerFrame);
  frame.setRaycastTarget(true);  // a tap on the banner never reaches the game
  // The sizes below derive from the height inside the frame, so the content scales with the
  // banner. For a height of 112, inner is 112 - 12 = 100, margin 25, the badge 65 by 50 and the
  // button 160 by 56.
  float inner = height - 2 * kBannerFrameWidth;
  float margin = inner * 0.25f;
  // Anchor and pivot are the same point, so `at` is the distance from that point of the parent to
  // the same point of the child. That is why the badge uses +margin from the left and the button
  // -margin from the right.
  auto place = [&](SceneObject& parent, const char* name, Vec2 anchor, Vec2 size, Vec2 at) {
    RectTransform& r = RectTransform::create(world_, name, &parent);
    r.setAnchors(anchor, anchor);
    r.setPivot(anchor);
    r.setSize(size);
    r.setAnchoredPosition(at);
    return &r;
  };
  RectTransform& cardBox = RectTransform::create(world_, "Card", &strip.object());
  cardBox.stretchToParent();
  // Twice the frame width is taken off each dimension, which leaves one frame width on every side.
  cardBox.setSizeDelta({-2 * kBannerFrameWidth, -2 * kBannerFrameWidth});
  Image& card = cardBox.object().addComponent<Image>();
  card.setColor(kBannerFill);
  card.setCornerRadius(inner * 0.18f);
  Vec2 badge{inner * 0.65f, inner * 0.5f};
  RectTransform* tag = place(cardBox.object(), "Badge", {0, 0.5f}, badge, {margin, 0});
  Image& tagFill = tag->object().addComponent<Image>();
  tagFill.setColor(overlay::kAccent);
  tagFill.setCornerRadius(badge.y * 0.25f);
  overlay::label(world_, tag->object(), "Text", "AD", badge.y * 0.55f, Color::rgb(0xFFFFFF),
                 badge, {0, 0});
  Vec2 action{inner * 1.6f, inner * 0.56f};
  RectTransform* open = place(cardBox.object(), "Action", {1, 0.5f}, action, {-margin, 0});
  Image& openFill = open->object().addComponent<Image>();
  openFill.setColor(overlay::kAccent);
  openFill.setCornerRadius(action.y / 2);
  overlay::label(world_, open->object(), "Text", "OPEN", action.y * 0.5f, Color::rgb(0xFFFFFF),
                 action, {0, 0});
  // The line fills what the badge and the button leave.
  RectTransform& line = RectTransform::create(world_, "Label", &cardBox.object());
  line.stretchToParent();
  // Each side reserves its box plus a margin before and after it. With inner 100, left is 50 + 65
  // = 115 and right is 50 + 160 = 210.
  float left = 2 * margin + badge.x, right = 2 * margin + action.x;
  line.setSizeDelta({-(left + right), 0});
  // Stretching keeps the line centred, so it is moved by half the difference of the two sides.
  // With 115 and 210 that is -47.5: in a card 1000 wide the line runs from 115 to 790.
  line.setAnchoredPosition({(left - right) / 2, 0});
  Text& text = line.object().addComponent<Text>();
  text.setText("Sponsored \xC2\xB7 " + b.unitId);
  text.setFontSize(inner * 0.26f);
  text.setColor(overlay::kMutedInk);
  text.setAlignment(TextAlignment::MiddleLeft);
  text.setOverflow(TextOverflow::ShrinkToFit);
  b.canvas = &canvas.object();
  b.strip = &strip.object();
}

// ---------------------------------------------------------------- interstitials

AdNetwork::Interstitial* AdNetwork::interstitial(Handle h, const char* action) {
  auto it = interstitials_.find(h);
  if (it != interstitials_.end()) return &it->second;
  world_.log().warning(std::string("ads: ") + action + " of an unknown interstitial " +
                       std::to_string(h) + " ignored");
  return nullptr;
}

const AdNetwork::Interstitial* AdNetwork::findInterstitial(Handle h) const {
  auto it = interstitials_.find(h);
  return it == interstitials_.end() ? nullptr : &it->second;
}

AdNetwork::Handle AdNetwork::createInterstitial(std::string_view unitId, AdUnitEvents events) {
  Handle h = nextHandle_++;
  Interstitial& ad = interstitials_[h];
  ad.unitId = std::string(unitId);
  ad.events = std::move(events);
  return h;
}

void AdNetwork::loadInterstitial(Handle h, const AdRequest&) {
  Interstitial* ad = interstitial(h, "load");
  // Unlike a banner, a loaded interstitial ignores further loads until it has been shown. The
  // ignored call raises no event.
  if (!ad || ad->loading || ad->loaded) return;
  ad->loading = true;
  post(latency_, [this, h] {
    auto it = interstitials_.find(h);
    if (it == interstitials_.end()) return;
    Interstitial& answered = it->second;
    answered.loading = false;
    if (auto why = loadFailure()) {
      fire(answered.events.failedToLoad, *why);
      return;
    }
    answered.loaded = true;
    fire(answered.events.loaded);
  });
}

bool AdNetwork::isInterstitialLoaded(Handle h) const {
  const Interstitial* ad = findInterstitial(h);
  return ad && ad->loaded;
}

void AdNetwork::showInterstitial(Handle h) {
  Interstitial* ad = interstitial(h, "show");
  if (!ad) return;
  if (!ad->loaded) {
    world_.log().warning("ads: interstitial " + ad->unitId + " shown before it loaded; ignored");
    return;
  }
  if (isCardShown()) {
    world_.log().warning("ads: interstitial " + ad->unitId + " shown over another ad; ignored");
    return;
  }
  // Cleared only after both refusals above, so a show that is turned down does not use up the
  // loaded ad.
  ad->loaded = false;  // one show per load, as real networks do
  ++interstitialShows_;
  // showCard replaces the whole of card_, so the handle and the widget references have to be
  // stored after it.
  showCard(CardKind::Interstitial);
  card_.interstitial = h;
  buildInterstitialCard(*ad);
  // The ad is looked up again by handle, since it may be destroyed before the event is due.
  post(0, [this, h] {
    if (auto* a = findInterstitial(h)) fire(a->events.opened);
  });
}

void AdNetwork::destroyInterstitial(Handle h) {
  if (!interstitial(h, "destroy")) return;
  // A card that is up stays until it is closed; its closed event then has no
  // one to go to.
  interstitials_.erase(h);
}

void AdNetwork::buildInterstitialCard(const Interstitial& ad) {
  Canvas& canvas = overlay::createCanvas(world_, "AdInterstitial", overlay::kCardSortOrder);
  SceneObject& root = canvas.object();
  overlay::backdrop(world_, root, overlay::kBackdrop);
  Image& card = overlay::panel(world_, root, "Card", kCardSize, {0, 0}, overlay::kCardFill, 48);
  overlay::label(world_, card.object(), "Title", "Advertisement", 72, overlay::kInk, {800, 120},
                 {0, 480});
  overlay::label(world_, card.object(), "Unit", ad.unitId, 40, overlay::kMutedInk, {800, 80},
                 {0, 380});
  Image& picture =
      overlay::panel(world_, card.object(), "Picture", {780, 560}, {0, 20}, kVideoScreen, 24);
  overlay::label(world_, picture.object(), "Sponsored", "Sponsored", 56, Color::white(),
                 {700, 100}, {0, 0});
  Button& close = overlay::pillButton(world_, card.object(), "Close", "Close", kButtonSize,
                                      {0, -460});
  close.addListener([this] { onClosePressed(); });
  card_.root = &root;
  card_.close = &close;
}

void AdNetwork::closeInterstitial() {
  // Read before takeCardDown, which resets card_ and with it the handle.
  Handle h = card_.interstitial;
  takeCardDown();
  post(0, [this, h] {
    if (auto* a = findInterstitial(h)) fire(a->events.closed);
  });
}

// ---------------------------------------------------------------- rewarded (primary)

void AdNetwork::loadRewardedVideo(const AdRequest&, std::string_view unitId) {
  // The unit is recorded even when the call is then ignored because a video is loading or loaded.
  // There is one rewarded slot, not one per unit.
  rewardedUnitId_ = std::string(unitId);
  if (rewardedLoading_ || rewardedLoaded_) return;
  rewardedLoading_ = true;
  post(latency_, [this] {
    rewardedLoading_ = false;
    if (auto why = loadFailure()) {
      fire(rewardedEvents_.failedToLoad, *why);
      return;
    }
    rewardedLoaded_ = true;
    fire(rewardedEvents_.loaded);
  });
}

void AdNetwork::showRewardedVideo() {
  if (!rewardedLoaded_) {
    world_.log().warning("ads: rewarded video shown before it loaded; ignored");
    return;
  }
  if (isCardShown()) {
    world_.log().warning("ads: rewarded video shown over another ad; ignored");
    return;
  }
  // A show uses up the load. Nothing reloads this slot by itself; the game has to call
  // loadRewardedVideo again.
  rewardedLoaded_ = false;
  ++rewardedShows_;
  showCard(CardKind::Rewarded);
  buildVideoCard();
  // Both events come from one task, which fixes their order: opened, then started.
  post(0, [this] {
    fire(rewardedEvents_.opened);
    fire(rewardedEvents_.started);
  });
}

// ---------------------------------------------------------------- the video SDK

void AdNetwork::initialize(std::string_view gameId, bool testMode) {
  // A second call is ignored, even with another game id.
  if (videoInitialized_ || videoInitializing_) return;
  videoInitializing_ = true;
  world_.log().info("ads: video network starting for game " + std::string(gameId) +
                    (testMode ? " (test mode)" : ""));
  post(latency_, [this] {
    videoInitializing_ = false;
    videoInitialized_ = true;
    for (auto& p : placements_) fillPlacement(p.name);
  });
}

void AdNetwork::addVideoPlacement(std::string placement) {
  // Empty and repeated names are ignored, so a name identifies one placement. Placements may be
  // added before the network is up; its start-up task then fills them.
  if (placement.empty() || findPlacement(placement)) return;
  placements_.push_back({placement});
  if (videoInitialized_) fillPlacement(placement);
}

AdNetwork::Placement* AdNetwork::findPlacement(std::string_view name) {
  for (auto& p : placements_)
    if (p.name == name) return &p;
  return nullptr;
}

const AdNetwork::Placement* AdNetwork::findPlacement(std::string_view name) const {
  for (auto& p : placements_)
    if (p.name == name) return &p;
  return nullptr;
}

// Starts one fill unless the placement is already filled or filling. The fill completes even under
// NoFill, but ready is announced only if the video could be shown at that moment; setMode makes
// the announcement when NoFill ends.
void AdNetwork::fillPlacement(const std::string& name) {
  Placement* p = findPlacement(name);
  if (!p || p->filled || p->filling) return;
  p->filling = true;
  // The task finds the placement by name when it runs rather than holding a pointer across the
  // delay.
  post(latency_, [this, name] {
    Placement* filled = findPlacement(name);
    if (!filled) return;
    filled->filling = false;
    filled->filled = true;
    if (canShowVideo(name)) notifyObservers([&](auto& o) { fire(o.ready, name); });
  });
}

// Tells whether show() would start a video now. Fail mode is not among the tests, so a placement
// can count as ready and its show still end in an error.
bool AdNetwork::canShowVideo(std::string_view placement) const {
  if (!videoInitialized_ || mode_ == AdMode::NoFill || isCardShown() || !online()) return false;
  const Placement* p = findPlacement(placement);
  return p && p->filled;
}

int AdNetwork::addVideoObserver(VideoObserver observer) {
  int id = nextObserverId_++;
  observers_.emplace_back(id, std::move(observer));
  return id;
}

void AdNetwork::removeVideoObserver(int id) {
  std::erase_if(observers_, [id](auto& e) { return e.first == id; });
}

void AdNetwork::addListener(VideoAdListener* listener) {
  // Null and already registered listeners are ignored, so no listener hears an event twice. The
  // pointer is not owned: a listener must be removed before it is destroyed.
  if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
    listeners_.push_back(listener);
}

void AdNetwork::removeListener(VideoAdListener* listener) { std::erase(listeners_, listener); }

void AdNetwork::notifyObservers(const std::function<void(const VideoObserver&)>& call) {
  // A listener or an observer may remove itself or others: run over a copy of
  // the list, skipping the ones that are gone by their turn. Listeners first,
  // in the order they were added.
  std::vector<VideoAdListener*> listeners = listeners_;
  // Each listener is wrapped in a temporary VideoObserver, so `call` is written once for both
  // kinds.
  for (VideoAdListener* l : listeners) {
    if (std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) continue;
    VideoObserver heard;
    heard.ready = [l](const std::string& p) { l->onVideoReady(p); };
    heard.started = [l](const std::string& p) { l->onVideoStarted(p); };
    heard.finished = [l](const std::string& p, VideoOutcome r) { l->onVideoFinished(p, r); };
    heard.error = [l](const std::string& m) { l->onVideoError(m); };
    call(heard);
  }
  // Ids are copied rather than observers, so each is looked up at its turn. An observer added
  // during the round waits for the next event.
  std::vector<int> ids;
  for (auto& e : observers_) ids.push_back(e.first);
  for (int id : ids) {
    auto it = std::find_if(observers_.begin(), observers_.end(),
                           [id](auto& e) { return e.first == id; });
    if (it == observers_.end()) continue;
    VideoObserver copy = it->second;
    call(copy);
  }
}

void AdNetwork::show(std::string_view placementName, std::function<void(VideoOutcome)> finished) {
  // Counts every request, refused ones included, whereas the interstitial and rewarded counters
  // rise only when a card goes up.
  ++videoShows_;
  std::string placement(placementName);
  // `finished` is captured by reference, which holds because failLater runs before show() returns;
  // the posted task then takes the callback over. The order heard is the error, the caller's
  // callback, and last the observers' finished.
  auto failLater = [this, placement, &finished](std::string message) {
    world_.log().warning("ads: video " + placement + ": " + message);
    post(0, [this, message, done = std::move(finished), placement] {
      notifyObservers([&](auto& o) { fire(o.error, message); });
      fire(done, VideoOutcome::Failed);
      notifyObservers([&](auto& o) { fire(o.finished, placement, VideoOutcome::Failed); });
    });
  };
  if (mode_ == AdMode::NoFill) {
    // No fill means nothing starts, so nothing finishes either.
    world_.log().warning("ads: video " + placement + ": no fill");
    post(0, [this] { notifyObservers([](auto& o) { fire(o.error, std::string("no fill")); }); });
    return;
  }
  // The first test that fails supplies the message, so an unready placement in Fail mode reports
  // "internal error".
  if (mode_ == AdMode::Fail) return failLater("internal error");
  if (!videoInitialized_) return failLater("the video network is not initialised");
  if (isCardShown()) return failLater("another ad is showing");
  if (!online()) return failLater("no internet connection");
  Placement* p = findPlacement(placement);
  if (!p) return failLater("unknown placement");
  if (!p->filled) return failLater("not ready yet");

  // The refill starts in endVideo, not here, so the placement stays empty while its video plays.
  p->filled = false;  // the next show needs a new fill
  showCard(CardKind::Video);
  card_.placement = placement;
  card_.finished = std::move(finished);
  buildVideoCard();
  post(0, [this, placement] { notifyObservers([&](auto& o) { fire(o.started, placement); }); });
}

// ---------------------------------------------------------------- the card

bool AdNetwork::isVideoShown() const {
  return card_.kind == CardKind::Video || card_.kind == CardKind::Rewarded;
}

void AdNetwork::showCard(CardKind kind) {
  // Starting from a fresh Card clears what the last one left: elapsed time, phase, placement and
  // callback. Mode and length are copied, so setMode and setVideoSeconds do not alter an ad
  // already up.
  card_ = Card{};
  card_.kind = kind;
  card_.mode = mode_;
  card_.seconds = videoSeconds_;
}

void AdNetwork::buildVideoCard() {
  Canvas& canvas = overlay::createCanvas(world_, "AdVideo", overlay::kCardSortOrder);
  SceneObject& root = canvas.object();
  overlay::backdrop(world_, root, kVideoBackdrop);
  Image& screen = overlay::panel(world_, root, "Screen", kVideoSize, {0, 160}, kVideoScreen, 24);
  overlay::label(world_, screen.object(), "Title", "Video ad", 64, Color::white(), {800, 100},
                 {0, 40});
  overlay::panel(world_, screen.object(), "Track", {880, 16}, {0, -230}, kProgressTrack, 8);
  // Lies exactly over the track; the fill amount set by updateVideoCard decides how much of it
  // shows.
  Image& progress =
      overlay::panel(world_, screen.object(), "Progress", {880, 16}, {0, -230}, overlay::kAccent, 8);
  progress.setType(Image::Type::Filled);
  progress.setFillMethod(Image::FillMethod::Horizontal);
  Text& countdown = overlay::label(world_, root, "Countdown", "", 56, Color::white(), {900, 90},
                                   {0, -220});
  // Skip and Close share one spot, and only one is active at a time: updateVideoCard swaps them
  // when the video ends.
  Button& skip = overlay::pillButton(world_, root, "Skip", "Skip", kButtonSize, {0, -420});
  skip.addListener([this] { onSkipPressed(); });
  Button& close = overlay::pillButton(world_, root, "Close", "Close", kButtonSize, {0, -420});
  close.addListener([this] { onClosePressed(); });
  close.object().setActive(false);  // only once the video has played to its end
  card_.root = &root;
  card_.countdown = &countdown;
  card_.progress = &progress;
  card_.skip = &skip;
  card_.close = &close;
  // Sets the bar and the countdown at once, so the card does not wait for its first pausedFrame to
  // show them.
  updateVideoCard(0);
}

float AdNetwork::videoSecondsLeft() const {
  if (!isVideoShown() || card_.phase != VideoPhase::Playing) return 0;
  return float(std::max(0.0, double(card_.seconds) - card_.elapsed));
}

void AdNetwork::updateVideoCard(double elapsed) {
  // Tested before the normal end, so a video shorter than kAutoSkipSeconds still counts as skipped
  // in this mode. The 1e-9 absorbs rounding in the summed frame times, which could otherwise delay
  // the end by a frame.
  if (card_.phase == VideoPhase::Playing && card_.mode == AdMode::Skip &&
      elapsed + 1e-9 >= std::min(kAutoSkipSeconds, card_.seconds))
    return endVideo(VideoOutcome::Skipped);
  if (card_.phase == VideoPhase::Playing && elapsed + 1e-9 >= card_.seconds) {
    if (card_.mode != AdMode::Interactive) return endVideo(VideoOutcome::Finished);
    // The person watched it all: now they close it and get the reward.
    card_.phase = VideoPhase::Ended;
    if (Button* s = card_.skip.get()) s->object().setActive(false);
    if (Button* c = card_.close.get()) c->object().setActive(true);
  }
  // A video of zero length shows a full bar instead of dividing by zero.
  if (Image* bar = card_.progress.get())
    bar->setFillAmount(card_.seconds > 0 ? float(elapsed / card_.seconds) : 1.0f);
  if (Text* t = card_.countdown.get()) {
    if (card_.phase == VideoPhase::Ended) {
      t->setText("Reward earned");
    } else {
      // Rounded up, so the count reaches 0 only at the end: 5 s with 1.2 s played leaves 3.8 and
      // shows 4. Taking off 1e-9 keeps a remainder a hair above 3 from showing as 4.
      int left = int(std::ceil(double(card_.seconds) - elapsed - 1e-9));
      t->setText("Reward in " + std::to_string(std::max(left, 0)) + " s");
    }
  }
}

void AdNetwork::processInput() {
  Input& in = world_.input();
  if (card_.kind == CardKind::None || !in.backReleased) return;
  // The press is consumed whenever a card is up, even if onClosePressed then does nothing because
  // a video is still playing. Code reading the input afterwards does not see it.
  in.backReleased = false;
  onClosePressed();
}

void AdNetwork::pausedFrame(float seconds) {
  if (card_.kind == CardKind::None) return;
  if (!card_.root) {
    // Someone destroyed the card (not the game's to do): count it as closed.
    if (card_.kind == CardKind::Interstitial) return closeInterstitial();
    return endVideo(VideoOutcome::Skipped);
  }
  // Steps that are zero, negative or not finite are dropped, so the played time never runs
  // backwards or turns into NaN.
  if (std::isfinite(seconds) && seconds > 0) card_.elapsed += seconds;
  double elapsed = card_.elapsed;
  if (card_.kind == CardKind::Interstitial) {
    // An interactive interstitial stays until it is closed. In Finish mode it leaves after the
    // shorter of the video length and kAutoCloseSeconds; the other modes, possible if the mode
    // changed after the load, use kAutoSkipSeconds.
    if (card_.mode != AdMode::Interactive) {
      float stay = card_.mode == AdMode::Finish ? std::min(card_.seconds, kAutoCloseSeconds)
                                                : kAutoSkipSeconds;
      if (elapsed + 1e-9 >= stay) closeInterstitial();
    }
    return;
  }
  updateVideoCard(elapsed);
}

Button* AdNetwork::skipButton() const {
  Button* b = card_.skip.get();
  return b && b->isInteractable() ? b : nullptr;
}

Button* AdNetwork::closeButton() const {
  Button* b = card_.close.get();
  return b && b->isInteractable() ? b : nullptr;
}

// Goes through the button's own click, so it takes the same path as a tap. Returns false, and does
// nothing, when there is no button that can be pressed.
bool AdNetwork::pressSkip() {
  Button* b = skipButton();
  if (b) b->click();
  return b != nullptr;
}

bool AdNetwork::pressClose() {
  Button* b = closeButton();
  if (b) b->click();
  return b != nullptr;
}

void AdNetwork::onSkipPressed() {
  if (isVideoShown() && card_.phase == VideoPhase::Playing) endVideo(VideoOutcome::Skipped);
}

void AdNetwork::onClosePressed() {
  if (card_.kind == CardKind::Interstitial) return closeInterstitial();
  // While the video is playing this does nothing, so a back press cannot cut it short; leaving
  // early goes through onSkipPressed.
  if (isVideoShown() && card_.phase == VideoPhase::Ended) endVideo(VideoOutcome::Finished);
}

void AdNetwork::takeCardDown() {
  overlay::dismiss(world_, card_.root.get());
  card_ = Card{};
}

void AdNetwork::endVideo(VideoOutcome outcome) {
  // What the events need is taken out of card_ first, since takeCardDown resets it. The card is
  // gone before any handler runs.
  CardKind kind = card_.kind;
  std::string placement = card_.placement;
  std::function<void(VideoOutcome)> finished = std::move(card_.finished);
  takeCardDown();
  if (kind == CardKind::Rewarded) {
    post(0, [this, outcome] {
      // Only a video watched to its end gives the reward, and it is announced before closed, so a
      // handler for closed already knows the result.
      if (outcome == VideoOutcome::Finished) fire(rewardedEvents_.rewarded);
      fire(rewardedEvents_.closed);
    });
    return;
  }
  post(0, [this, outcome, placement, done = std::move(finished)] {
    fire(done, outcome);
    notifyObservers([&](auto& o) { fire(o.finished, placement, outcome); });
  });
  // Begins the next fill, which takes the latency again and announces ready if the video can be
  // shown by then.
  fillPlacement(placement);
}

}  // namespace rt
