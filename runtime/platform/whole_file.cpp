#include "runtime/platform/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace rt {

bool writeWholeFile(const std::string& path, std::string_view text, std::string* error,
                    const std::function<void(WriteStage)>& atStage) {
  auto stage = [&](WriteStage s) {
    if (atStage) atStage(s);
  };
  std::string temp = path + kWriteTempSuffix;
  int fd = -1;
  auto fail = [&](const std::string& what, int code) {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    if (error) *error = what + " '" + path + "': " + std::strerror(code);
    return false;
  };
  // A leftover of an earlier kill (a file, or whatever took its name) goes
  // first; O_EXCL then makes sure the write goes into a fresh file of ours.
  ::unlink(temp.c_str());
  fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return fail("cannot create a temporary file to write", errno);
  stage(WriteStage::TempCreated);
  for (size_t done = 0; done < text.size();) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail("cannot write", n < 0 ? errno : EIO);
    done += size_t(n);
  }
  stage(WriteStage::TempWritten);
  if (::fsync(fd) != 0) return fail("cannot write", errno);
  int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return fail("cannot write", errno);
  stage(WriteStage::TempSynced);
  if (::rename(temp.c_str(), path.c_str()) != 0) return fail("cannot write", errno);
  stage(WriteStage::Renamed);
  // The rename itself survives a power cut once the folder is synced.
  std::string folder = std::filesystem::path(path).parent_path().string();
  int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace rt
