// The six video request flags and their continuations, in the dispatcher's
// order: an offer sets its flag just before it asks for a video; a finished
// video runs the continuation of every flag that is set (each continuation
// clears its own flag); a skipped or failed one clears them all.
#pragma once

namespace rt {
class World;
}

namespace game {

void clearRequestFlags();
void runRequestContinuations(rt::World& world);

}  // namespace game
