#include "runtime/platform/process_memory.h"

#include <unistd.h>

#include <cstdio>

namespace rt {

int64_t residentMemoryKb() {
  // statm: total and resident sizes in pages, first on its one line.
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return -1;
  long long total = 0, resident = 0;
  int read = std::fscanf(f, "%lld %lld", &total, &resident);
  std::fclose(f);
  long page = sysconf(_SC_PAGESIZE);
  if (read != 2 || page <= 0) return -1;
  return resident * page / 1024;
}

}  // namespace rt
