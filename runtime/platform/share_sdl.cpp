/*
 * Puts the text on SDL's clipboard, logs it either way, and returns whether the copy succeeded.
 */
#include "runtime/platform/Share.h"

#include <SDL.h>

#include <string>

namespace rt {

bool Share::shareText(std::string_view text) {
  std::string copy(text);  // SDL wants a terminated string
  bool clipboard = false;
  // SDL's clipboard needs the video subsystem; without it the text is only logged.
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
    clipboard = SDL_SetClipboardText(copy.c_str()) == 0;
    if (!clipboard) log_.warning(std::string("share: the clipboard refused the text: ") + SDL_GetError());
  }
  log_.info("share" + std::string(clipboard ? " (copied to the clipboard)" : "") + ": " + copy);
  return clipboard;
}

}  // namespace rt
