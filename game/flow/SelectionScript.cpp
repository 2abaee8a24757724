/*
 * Runs the loading screen as a coroutine that polls the background load once a frame and releases
 * the scene when its data is in.
 */
#include "game/flow/SelectionScript.h"

namespace game {

void SelectionScript::start() { startRoutine(waitforStart(kPlaySceneIndex)); }

rt::StepRoutine SelectionScript::waitforStart(int index) {
  co_await rt::NextFrame();
  auto load = world().loadSceneAsync(index);
  load->allowSceneActivation = false;
  while (!load->isDone()) {
    // The image is looked up afresh every frame; without one, the load is still released at 0.9.
    if (rt::Image* img = loadingImg.get()) {
      img->setFillAmount(load->progress());
      // A held-back load reports exactly 0.9 once everything is loaded.
      if (load->progress() == 0.9f) {
        img->setFillAmount(1.0f);
        load->allowSceneActivation = true;
      }
    } else if (load->progress() == 0.9f) {
      load->allowSceneActivation = true;
    }
    co_await rt::NextFrame();
  }
}

}  // namespace game
