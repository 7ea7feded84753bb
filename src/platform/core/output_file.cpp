/*
 * Checks that a path may be written, then replaces the file in one step. WriteOutputFile runs
 * CheckOutputFile first, fills a temporary and renames it over the target at the end. Both return
 * false with a reason in error, and leave error untouched on success.
 */
#include "platform/core/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {
std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}
}  // namespace

bool CheckOutputFile(const std::string& path, std::string& error) {
  if (path.empty() || path.back() == '/') {
    error = "\"" + path + "\" does not name a file";
    return false;
  }
  struct stat st = {};
  // lstat does not follow a link, so a link is seen as itself and refused even when it points to a
  // regular file.
  if (::lstat(path.c_str(), &st) == 0) {
    if (S_ISREG(st.st_mode)) return true;
    if (S_ISLNK(st.st_mode))
      error = "cannot write " + path + ": it is a link, and outputs go only to regular files";
    else if (S_ISDIR(st.st_mode))
      error = "cannot write " + path + ": it is a folder";
    else
      error = "cannot write " + path + ": it is not a regular file";
    return false;
  }
  if (errno != ENOENT) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  const std::string folder = FolderOf(path);
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    error = "cannot write " + path + ": the folder " + folder + " does not exist (it is not created)";
    return false;
  }
  return true;
}

bool WriteOutputFile(const std::string& path, std::string_view bytes, std::string& error) {
  if (!CheckOutputFile(path, error)) return false;
  // The temporary shares the target's folder, because rename cannot cross file systems.
  std::vector<char> tmp(path.begin(), path.end());
  for (char c : std::string_view(".XXXXXX")) tmp.push_back(c);
  tmp.push_back('\0');
  const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  ::fchmod(fd, 0644);
  int failure = 0;
  // write may take only part of the bytes, so the loop goes on from done; an interrupted call is
  // tried again.
  for (size_t done = 0; !failure && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0)
      done += static_cast<size_t>(n);
    else if (n < 0 && errno != EINTR)
      failure = errno;
    else if (n == 0)
      failure = EIO;
  }
  // A close error counts too, since some write errors show up only there.
  if (::close(fd) != 0 && !failure) failure = errno;
  if (!failure && ::rename(tmp.data(), path.c_str()) != 0) failure = errno;
  if (!failure) return true;
  error = "cannot write " + path + ": " + std::strerror(failure);
  ::unlink(tmp.data());
  return false;
}
