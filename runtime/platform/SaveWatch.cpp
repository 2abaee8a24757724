/*
 * Turns the store's write state, read at each afterCommit(), into a strip on an overlay canvas
 * and, when a limit is set, into the end of the run. failingSince_ carries the start of the
 * unbroken failures from call to call, and one good commit resets it. notice_ and reasonLabel_ are
 * set and cleared together; they decide whether showNotice builds the strip or just changes its
 * text.
 */
#include "runtime/platform/SaveWatch.h"

#include "runtime/platform/Preferences.h"
#include "runtime/platform/overlay_widgets.h"
#include "runtime/scene/World.h"

namespace rt {

namespace {
constexpr float kStripHeight = 190;
constexpr Color kStripFill = Color::rgb(0x9E2A2B);
constexpr Color kReasonInk = Color::rgb(0xF6DADA);
}  // namespace

SaveWatch::SaveWatch(World& world, const Preferences& store, Options options)
    : world_(world), store_(store), options_(options) {}

SaveWatch::~SaveWatch() { hideNotice(); }

void SaveWatch::afterCommit() {
  if (!store_.writesFailing()) {
    failingSince_ = -1;
    hideNotice();
    return;
  }
  const double now = world_.time().unscaledTime;
  if (failingSince_ < 0) failingSince_ = now;
  lastFailure_ = store_.writeFailure();
  if (options_.showNotice) showNotice(lastFailure_);
  // gaveUp_ is never cleared, so quit() is called once however long the failure goes on. The 1e-9
  // absorbs rounding in summed frame times: ten steps of 0.1 give 0.9999999999999999, which still
  // meets a limit of 1.
  if (options_.giveUpAfterSeconds > 0 && !gaveUp_ &&
      now - failingSince_ >= options_.giveUpAfterSeconds - 1e-9) {
    gaveUp_ = true;
    world_.quit();
  }
}

std::string SaveWatch::noticeReason() const {
  Text* label = reasonLabel_.get();
  return notice_.get() && label ? label->text() : std::string();
}

void SaveWatch::showNotice(const std::string& reason) {
  std::string line = (reason.empty() ? std::string("the disk refuses the writes") : reason) +
                     "; the game keeps trying";
  if (Text* label = reasonLabel_.get(); notice_.get() && label) {
    // This is reached on each failing frame, so the label is touched only when the reason changed.
    if (label->text() != line) label->setText(line);
    return;
  }
  Canvas& canvas = overlay::createCanvas(world_, "SaveNotice", kNoticeSortOrder);
  RectTransform& strip = RectTransform::create(world_, "Strip", &canvas.object());
  strip.setAnchors({0, 1}, {1, 1});  // the full width of the top edge
  strip.setPivot({0.5f, 1});
  strip.setSizeDelta({0, kStripHeight});
  strip.setAnchoredPosition({0, 0});
  Image& fill = strip.object().addComponent<Image>();
  fill.setColor(kStripFill);
  fill.setRaycastTarget(false);  // taps go on to the game below
  overlay::label(world_, strip.object(), "Title", kNoticeTitle, 56, Color::white(), {980, 80},
                 {0, 34});
  Text& reasonText =
      overlay::label(world_, strip.object(), "Reason", line, 38, kReasonInk, {980, 60}, {0, -46});
  notice_ = &canvas.object();
  reasonLabel_ = &reasonText;
}

void SaveWatch::hideNotice() {
  if (SceneObject* root = notice_.get()) overlay::dismiss(world_, root);
  notice_.reset();
  reasonLabel_.reset();
}

}  // namespace rt
