// The rewarded-video offers that ask with a request flag, in the dispatcher's
// order: an offer sets its flag just before it asks for a video; a finished
// video runs the continuation of every flag that is set (each continuation
// clears its own flag); a skipped or failed one clears them all. Clearing
// and paying both walk kVideoOffers. (The screens whose video is paid by
// the screen showing at its end are rows of the screen table instead:
// game/scene/screen_table.h.)
#pragma once

#include <array>
#include <string_view>

namespace rt {
class World;
}

namespace game {

struct VideoOffer {
  std::string_view name;
  bool* requested;                // the class-wide request flag
  void (*pay)(rt::World& world);  // the continuation, on the offer's behaviour if the scene has it
};

extern const std::array<VideoOffer, 6> kVideoOffers;

void clearRequestFlags();
void runRequestContinuations(rt::World& world);

}  // namespace game
