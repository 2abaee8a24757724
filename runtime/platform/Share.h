// Share: hands a text to the player, and always to the debug log. On the
// desktop (share_sdl.cpp) it goes to the clipboard when a video subsystem is
// up, as a window needs; in the browser (share_browser.cpp) to the share sheet,
// else the clipboard, else a box the player can copy it from.
#pragma once

#include <string_view>

#include "runtime/platform/services.h"
#include "runtime/scene/Log.h"

namespace rt {

class Share final : public Sharer {
 public:
  // Keeps a reference to `log`, which must outlive it.
  explicit Share(Log& log) : log_(log) {}

  // True when the clipboard took the text.
  bool shareText(std::string_view text) override;

 private:
  Log& log_;
};

}  // namespace rt
