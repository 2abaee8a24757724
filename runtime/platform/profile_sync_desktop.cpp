// The desktop keeps the profile folder on the disk: a commit is all it takes.
#include "runtime/platform/profile_sync.h"

namespace rt {

void profileFilesChanged() {}

int profileLogPages() { return 0; }

}  // namespace rt
