// The single-instance guard: an exclusive lock on a file named after the program title.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tavoli::app {

// Where the lock for `title` lives: "<title>.lock" in $XDG_RUNTIME_DIR when that names an
// absolute directory, otherwise "<title>-<uid>.lock" in /tmp (the user id keeps users apart
// in the shared directory).
[[nodiscard]] std::filesystem::path instanceLockPath(std::string_view title);

// Holds an flock(2) lock for as long as the object lives. The kernel drops the lock when the
// descriptor closes, and so when the process dies in any way, so a crash never keeps the program
// from starting again. The descriptor is close-on-exec: a browser started from the window does
// not inherit the lock. Move-only.
class InstanceLock final {
 public:
  enum class State : unsigned char {
    Acquired,       // this object holds the lock
    HeldElsewhere,  // another open of the file (another instance) holds it
    Failed          // the file could not be opened or locked; error() says why
  };

  // Opens (creating it when needed) and tries to lock `path` without waiting.
  [[nodiscard]] static InstanceLock acquire(const std::filesystem::path& path);

  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&& other) noexcept;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  ~InstanceLock();

  [[nodiscard]] State state() const noexcept { return FState; }

  // The reason for State::Failed, for example "cannot open /run/user/1000/Tavoli.lock:
  // Permission denied"; empty otherwise.
  [[nodiscard]] const std::string& error() const noexcept { return FError; }

 private:
  InstanceLock(int descriptor, State state, std::string error);

  int FDescriptor = -1;
  State FState = State::Failed;
  std::string FError;
};

}  // namespace tavoli::app
