/*
 * Takes a non-blocking exclusive lock on a file and keeps it by holding the descriptor open.
 * instanceLockPath chooses the file, acquire opens and locks it, and the object returned owns the
 * descriptor until it is destroyed or assigned over. A descriptor of -1 means nothing is owned.
 * The file is left in place afterwards: only the lock on it counts, not its existence.
 */
#include "app/InstanceLock.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tavoli::app {

namespace {

std::string describe(std::string_view what, const std::filesystem::path& path, int error) {
  std::string text(what);
  text += ' ';
  text += path.string();
  text += ": ";
  text += std::strerror(error);
  return text;
}

}  // namespace

std::filesystem::path instanceLockPath(std::string_view title) {
  const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
  if (runtimeDir != nullptr) {
    const std::filesystem::path dir(runtimeDir);
    // An empty or relative value falls through to /tmp, as an unset one does.
    if (dir.is_absolute()) {
      return dir / (std::string(title) + ".lock");
    }
  }
  return std::filesystem::path("/tmp") /
         (std::string(title) + '-' + std::to_string(::getuid()) + ".lock");
}

InstanceLock InstanceLock::acquire(const std::filesystem::path& path) {
  // O_NOFOLLOW: in a shared /tmp, another user could plant a link to a file of ours.
  const int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (descriptor < 0) {
    return {-1, State::Failed, describe("cannot open", path, errno)};
  }
  int result = 0;
  do {
    result = ::flock(descriptor, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) {
    return {descriptor, State::Acquired, {}};
  }
  // Saved first because close may overwrite errno.
  const int error = errno;
  ::close(descriptor);
  if (error == EWOULDBLOCK) {
    return {-1, State::HeldElsewhere, {}};
  }
  return {-1, State::Failed, describe("cannot lock", path, error)};
}

InstanceLock::InstanceLock(int descriptor, State state, std::string error)
    : FDescriptor(descriptor), FState(state), FError(std::move(error)) {}

// Leaves the source with -1, so its destructor does not close the descriptor and drop the lock
// this object now holds.
InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : FDescriptor(std::exchange(other.FDescriptor, -1)),
      FState(std::exchange(other.FState, State::Failed)),
      FError(std::move(other.FError)) {}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  // Without this test, self-assignment would close the descriptor and lose the lock.
  if (this != &other) {
    if (FDescriptor >= 0) {
      ::close(FDescriptor);
    }
    FDescriptor = std::exchange(other.FDescriptor, -1);
    FState = std::exchange(other.FState, State::Failed);
    FError = std::move(other.FError);
  }
  return *this;
}

InstanceLock::~InstanceLock() {
  if (FDescriptor >= 0) {
    ::close(FDescriptor);
  }
}

}  // namespace tavoli::app
