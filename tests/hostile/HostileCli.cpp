// Hostile pictures through the real tavoli-scan process: each must end in exit 1 (nothing found)
// or 2 (refused, with the file's name and a reason on stderr), before a hang deadline, and with
// a peak resident size far below what the file's declared size would take. The process runs
// under fork/exec so that a crash, a hang or a runaway allocation fails one case instead of the
// test binary.
//
// Not named *Test.cpp: it is its own binary (tavoli_hostile_cli_tests), because it needs the
// path of tavoli-scan, which only tests/hostile/CMakeLists.txt knows.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// A hang guard, not a speed figure: generous enough for a sanitizer Debug build on a loaded
// two-core machine, short enough that ctest still reports a hang as this test's failure.
constexpr auto kHangDeadline = std::chrono::seconds(90);

// Peak resident size allowed for one process. A sanitizer build of the scanner needs well under
// this for a picture of --max-pixels 4 000 000; allocating what any of the oversized headers
// declare (65 000 × 65 000 × 3 bytes is 12 GB) would not fit.
constexpr long kMaxResidentKiB = 1024L * 1024L;

struct Outcome {
  int exitCode = -1;      // -1 when the process did not exit normally
  int signal = 0;         // the signal that ended it, 0 if none
  bool timedOut = false;  // killed at the hang deadline
  long maxResidentKiB = 0;
  std::string standardError;
};

// Runs tavoli-scan with `args`, stdout to /dev/null and stderr to a file.
Outcome runScan(const std::vector<std::string>& args) {
  const fs::path errorFile =
      fs::temp_directory_path() / ("tavoli-hostile-" + std::to_string(::getpid()) + ".err");
  std::vector<std::string> argv{TAVOLI_SCAN_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> rawArgv;
  for (std::string& arg : argv) {
    rawArgv.push_back(arg.data());
  }
  rawArgv.push_back(nullptr);

  Outcome outcome;
  const pid_t child = ::fork();
  if (child == 0) {
    const int devNull = ::open("/dev/null", O_WRONLY);
    const int errorFd = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (devNull < 0 || errorFd < 0) {
      ::_exit(127);
    }
    ::dup2(devNull, STDOUT_FILENO);
    ::dup2(errorFd, STDERR_FILENO);
    ::execv(rawArgv[0], rawArgv.data());
    ::_exit(127);
  }
  if (child < 0) {
    ADD_FAILURE() << "fork failed";
    return outcome;
  }

  const auto deadline = std::chrono::steady_clock::now() + kHangDeadline;
  int status = 0;
  rusage usage{};
  for (;;) {
    const pid_t done = ::wait4(child, &status, WNOHANG, &usage);
    if (done == child) {
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::wait4(child, &status, 0, &usage);
      outcome.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (WIFEXITED(status)) {
    outcome.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    outcome.signal = WTERMSIG(status);
  }
  outcome.maxResidentKiB = usage.ru_maxrss;
  std::ifstream in(errorFile);
  outcome.standardError.assign(std::istreambuf_iterator<char>(in), {});
  fs::remove(errorFile);
  return outcome;
}

// True iff `text` is the single line "<path>: <reason>" with a reason that contains one of the
// '|'-separated alternatives of `reasons`: a clear message, and no sanitizer report behind it.
bool isRefusal(std::string_view text, std::string_view path, std::string_view reasons) {
  const std::string prefix = std::string(path) + ": ";
  if (!text.starts_with(prefix) || !text.ends_with('\n') || text.find('\n') != text.size() - 1) {
    return false;
  }
  const std::string_view reason = text.substr(prefix.size());
  while (!reasons.empty()) {
    const std::size_t bar = std::min(reasons.find('|'), reasons.size());
    if (reason.find(reasons.substr(0, bar)) != std::string_view::npos) {
      return true;
    }
    reasons.remove_prefix(std::min(bar + 1, reasons.size()));
  }
  return false;
}

struct Case {
  std::string_view file;
  std::initializer_list<std::string_view> options;
  // Exit status expected: 1 nothing found, 2 refused; 3 stands for "1 or 2" where either is a
  // sound answer (a loader may skip a damaged part or refuse the file).
  int expectedExit;
  // For a refusal: words the reason on stderr must contain ('|' separates alternatives).
  std::string_view reason;
};

constexpr int kOneOrTwo = 3;

const Case kCases[] = {
    {"empty.png", {}, 2, "empty file"},
    {"truncated.png", {}, 2, "truncated PNG data|invalid PNG data"},
    {"truncated.jpg", {}, 2, "truncated JPEG data"},
    {"truncated.gif", {}, 2, "truncated GIF data|invalid GIF data"},
    {"random-after-magic.png", {}, 2, "invalid PNG data|truncated PNG data"},
    {"random-after-magic.jpg", {}, 2, "invalid JPEG data|truncated JPEG data"},
    {"random-after-magic.gif", {}, 2, "GIF|exceeds the limit"},
    {"random-after-magic.bmp", {}, 2, "BMP"},
    {"declared-100000x100000.png", {}, 2, "exceeds the limit"},
    {"declared-65000x65000.png", {}, 2, "exceeds the limit"},
    {"declared-65000x65000.jpg", {}, 2, "exceeds the limit"},
    {"declared-65000x65000.gif", {}, 2, "exceeds the limit"},
    {"declared-100000x100000.bmp", {}, 2, "exceeds the limit"},
    {"declared-100000x100000.pgm", {}, 2, "exceeds the limit"},
    {"bomb-8000x8000.png", {"--max-pixels", "4000000"}, 2, "exceeds the limit"},
    {"bomb-ztxt.png", {}, kOneOrTwo, "PNG"},
    {"bomb-idat-excess.png", {}, kOneOrTwo, "PNG"},
    {"gif-screen-larger-than-frame.gif", {}, kOneOrTwo, "GIF|exceeds the limit"},
    {"gif-screen-larger-than-frame.gif",
     {"--max-pixels", "1000000"},
     kOneOrTwo,
     "exceeds the limit"},
    {"gif-frame-outside-screen.gif", {}, kOneOrTwo, "GIF"},
    {"zero-width.png", {}, 2, "is empty|invalid PNG data"},
    {"zero-width.bmp", {}, 2, "is empty|invalid BMP header"},
    {"zero-width.pgm", {}, 2, "is empty|invalid PNM header"},
    {"single-pixel.png", {}, 1, ""},
    {"single-pixel.png", {"--try-harder", "--invert"}, 1, ""},
    {"strip-20000x1.png", {}, 1, ""},
    {"strip-20000x1.png", {"--try-harder"}, 1, ""},
    {"strip-1x20000.png", {"--try-harder"}, 1, ""},
    {"noise-400x400.png", {}, 1, ""},
    {"noise-400x400.png", {"--try-harder", "--invert"}, 1, ""},
    {"finder-carpet-720x720.png", {}, 1, ""},
    {"finder-carpet-720x720.png", {"--try-harder"}, 1, ""},
    {"finder-carpet-720x720.png", {"--format", "QR_CODE", "--pure"}, 1, ""},
    {"truncated.tif", {}, kOneOrTwo, "TIFF"},
    {"declared-100000x100000.tif", {}, 2, "exceeds the limit"},
    {"bomb-g4-9000x9000.tif", {"--max-pixels", "4000000"}, 2, "exceeds the limit"},
    {"many-pages-2000.tif", {}, 2, "TIFF of 2000 pages exceeds the limit of 1000 pages"},
    {"declared-16383x16383.webp", {}, 2, "exceeds the limit"},
    {"truncated.webp", {}, 2, "truncated WebP data|invalid WebP data"},
    {"random-after-magic.webp", {}, 2, "WebP"},
    {"declared-100000x100000.pam", {}, 2, "exceeds the limit"},
    {"truncated.pam", {}, 2, "truncated PAM data"},
    {"pages-declared-1000000000.pdf", {}, kOneOrTwo, "PDF"},
    {"declared-huge-page.pdf", {}, 2, "exceeds the limit"},
    {"truncated.pdf", {}, kOneOrTwo, "PDF"},
};

TEST(HostileCli, EveryHostileFileEndsInExitOneOrTwoQuicklyAndInBoundedMemory) {
  const fs::path folder = fs::path(TAVOLI_FIXTURES_DIR) / "hostile";
  for (const Case& c : kCases) {
    const std::string path = (folder / c.file).string();
    std::vector<std::string> args;
    for (const std::string_view option : c.options) {
      args.emplace_back(option);
    }
    args.push_back(path);
    std::string label(c.file);
    for (const std::string& arg : args) {
      label += " " + arg;
    }
    SCOPED_TRACE(label);
    const Outcome outcome = runScan(args);

    EXPECT_FALSE(outcome.timedOut) << "still running at the hang deadline";
    EXPECT_EQ(outcome.signal, 0) << "ended by signal " << outcome.signal << "\n"
                                 << outcome.standardError;
    EXPECT_LT(outcome.maxResidentKiB, kMaxResidentKiB);
    if (c.expectedExit == kOneOrTwo) {
      EXPECT_TRUE(outcome.exitCode == 1 || outcome.exitCode == 2)
          << "exit " << outcome.exitCode << "\n"
          << outcome.standardError;
    } else {
      EXPECT_EQ(outcome.exitCode, c.expectedExit) << outcome.standardError;
    }
    if (outcome.exitCode == 2) {
      EXPECT_TRUE(isRefusal(outcome.standardError, path, c.reason)) << outcome.standardError;
    } else if (outcome.exitCode == 1) {
      EXPECT_TRUE(isRefusal(outcome.standardError, path, "Unreadable!")) << outcome.standardError;
    }
  }
}

}  // namespace
