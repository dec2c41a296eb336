/*
 * Checks that one process at a time can hold the instance lock, first through InstanceLock
 * directly and then with real application processes. The direct tests cover acquiring, moving and
 * releasing, the error text for unusable paths, and the choice of the lock file's path. The
 * process test starts the application three times against a private runtime directory. It learns
 * who holds the lock by matching the file's inode in /proc/locks, so watching never disturbs the
 * processes being watched.
 */
#include "app/InstanceLock.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/app/QtPrinters.h"

namespace tavoli::app {
namespace {

using State = InstanceLock::State;

// Sets an environment variable for one scope.
class ScopedEnv final {
 public:
  // A null value removes the variable, while an empty string sets it to empty; the path test needs
  // both.
  ScopedEnv(const char* name, const char* value) : FName(name) {
    if (const char* old = std::getenv(name)) {
      // The value is copied because the text getenv points to may change or vanish with the setenv
      // or unsetenv below.
      FOld = old;
    }
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }

  ~ScopedEnv() {
    // An empty FOld means the variable did not exist before, so it is removed again, not set to an
    // empty string.
    if (FOld) {
      ::setenv(FName, FOld->c_str(), 1);
    } else {
      ::unsetenv(FName);
    }
  }

  // A copy would restore the old value a second time, possibly after a later change.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive this object; a string literal does.
  const char* FName;
  std::optional<std::string> FOld;
};

TEST(InstanceLock, OnlyOneHolderAtATimeAndReleasedWithItsHolder) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::filesystem::path path = dir.filePath(QStringLiteral("Tavoli.lock")).toStdString();
  {
    InstanceLock first = InstanceLock::acquire(path);
    ASSERT_EQ(first.state(), State::Acquired) << first.error();
    // Refused even within the same process. The temporary result dies at the end of this statement
    // and must not release the lock that first holds.
    EXPECT_EQ(InstanceLock::acquire(path).state(), State::HeldElsewhere);
    // Moving the lock keeps it held.
    const InstanceLock moved = std::move(first);
    EXPECT_EQ(moved.state(), State::Acquired);
    EXPECT_EQ(InstanceLock::acquire(path).state(), State::HeldElsewhere);
  }
  // Both first and moved are gone here, so the lock must be free although its path was used
  // before.
  EXPECT_EQ(InstanceLock::acquire(path).state(), State::Acquired);
}

TEST(InstanceLock, UnusableFileFailsWithTheReason) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());

  struct Case {
    const char* name;
    std::filesystem::path path;
    const char* reason;
  };

  const std::filesystem::path base = dir.path().toStdString();
  // The target does not exist, so an open that followed the link could create it. The last check
  // of this test makes sure that it did not.
  std::filesystem::create_symlink(base / "elsewhere", base / "link.lock");
  const Case cases[] = {
      {"missing directory", base / "missing" / "Tavoli.lock", "No such file or directory"},
      {"symbolic link", base / "link.lock", "Too many levels of symbolic links"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const InstanceLock lock = InstanceLock::acquire(c.path);
    EXPECT_EQ(lock.state(), State::Failed);
    // The whole message is compared: the path as given, then the system's text for the error.
    EXPECT_EQ(lock.error(), "cannot open " + c.path.string() + ": " + c.reason);
  }
  EXPECT_FALSE(std::filesystem::exists(base / "elsewhere"));
}

// Only an absolute XDG_RUNTIME_DIR is used. Unset, empty and relative values lead to the name in
// /tmp, where the user id keeps users apart.
TEST(InstanceLock, PathIsInTheRuntimeDirectoryOrPerUserInTmp) {
  const std::string perUser = "/tmp/Tavoli-" + std::to_string(::getuid()) + ".lock";

  struct Case {
    const char* runtimeDir;
    std::string expected;
  };

  const Case cases[] = {
      {"/run/user/1000", "/run/user/1000/Tavoli.lock"},
      {nullptr, perUser},
      {"", perUser},
      {"relative/dir", perUser},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.runtimeDir == nullptr ? "(unset)" : c.runtimeDir);
    // Restored at the end of each round, so no case sees the value of the one before.
    const ScopedEnv env("XDG_RUNTIME_DIR", c.runtimeDir);
    EXPECT_EQ(instanceLockPath("Tavoli").string(), c.expected);
  }
}

// The process holding an flock(2) lock on `path`, read from /proc/locks without touching the
// lock (taking it, even briefly, would turn a starting instance away).
std::optional<qint64> lockHolder(const std::filesystem::path& path) {
  struct stat status {};

  // Fails while the file does not exist yet, which to the waiting caller means that nobody holds
  // the lock.
  if (::stat(path.c_str(), &status) != 0) {
    return std::nullopt;
  }
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    // "1: FLOCK  ADVISORY  WRITE 12345 08:01:1234567 0 EOF"
    std::istringstream fields(line);
    std::string number, kind, mode, access, device;
    qint64 pid = 0;
    if (!(fields >> number >> kind)) {
      continue;
    }
    // The arrow stands where the lock type is expected, so the type is read from the next field.
    if (kind == "->") {  // a waiter, listed under the holder
      fields >> kind;
    }
    if (kind != "FLOCK" || !(fields >> mode >> access >> pid >> device)) {
      continue;
    }
    // The text after the last colon is the inode: "08:01:1234567" gives "1234567".
    const std::string inode = device.substr(device.rfind(':') + 1);
    if (inode == std::to_string(status.st_ino)) {
      return pid;
    }
  }
  return std::nullopt;
}

// Waits until `process` holds the lock; false if it ends first or never gets there.
bool waitUntilHolding(QProcess& process, const std::filesystem::path& path) {
  // Generous: a sanitizer build starts Qt slowly. Not a timing check, only a bound on a hang.
  for (int attempt = 0; attempt < 3000; ++attempt) {
    if (process.state() == QProcess::NotRunning) {
      return false;
    }
    // With no holder the optional is empty and never equals a process id.
    if (lockHolder(path) == process.processId()) {
      return true;
    }
    // 3000 rounds of 20 ms make the bound about one minute.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST(TavoliProcess, SecondStartEndsSilentlyAndAStartAfterACrashRuns) {
  QTemporaryDir runtimeDir;
  ASSERT_TRUE(runtimeDir.isValid());
  const std::filesystem::path lockPath =
      runtimeDir.filePath(QStringLiteral("Tavoli.lock")).toStdString();
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // A private directory keeps the test apart from an instance the user may be running, whose lock
  // would turn the first start away.
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir.path());
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  const auto start = [&environment](QProcess& process) {
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TAVOLI_APP_PATH), {});
    return process.waitForStarted(30000);
  };

  QProcess first;
  ASSERT_TRUE(start(first));
  // The second start has to wait for this: if both raced for the lock, either could win.
  ASSERT_TRUE(waitUntilHolding(first, lockPath)) << first.readAllStandardError().toStdString();

  QProcess second;
  ASSERT_TRUE(start(second));
  ASSERT_TRUE(second.waitForFinished(60000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(second.readAllStandardOutput().toStdString(), "");
  EXPECT_EQ(second.readAllStandardError().toStdString(), "");
  EXPECT_EQ(first.state(), QProcess::Running);
  // The refused start must leave the lock with the first process.
  EXPECT_EQ(lockHolder(lockPath), first.processId());

  // SIGKILL: the first instance gets no chance to clean up, the kernel drops its lock.
  first.kill();
  ASSERT_TRUE(first.waitForFinished(30000));

  QProcess third;
  ASSERT_TRUE(start(third));
  // The lock file may still be there after the kill; its mere existence must not stop a new start.
  EXPECT_TRUE(waitUntilHolding(third, lockPath)) << third.readAllStandardError().toStdString();
  EXPECT_EQ(third.state(), QProcess::Running);
  // QProcess complains when it is destroyed while its process still runs.
  third.kill();
  third.waitForFinished(30000);
}

}  // namespace
}  // namespace tavoli::app
