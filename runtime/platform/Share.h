// Share: hands a text to the player, the desktop way: it goes to the
// clipboard (when a video subsystem is up, as a window needs) and always to
// the debug log.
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
