// Hostile pictures through the real tavoli-scan process: each must end in exit 1 (nothing found)
// or 2 (refused, with the file's name and a reason on stderr), before a hang deadline, and with
// a peak resident size far below what the file's declared size would take. The process runs
// as a child (tests/support/ProcessRun.h), so a crash, a hang or a runaway allocation fails one
// case instead of the test binary.
//
// Not named *Test.cpp: it is its own binary (tavoli_hostile_cli_tests), because it needs the
// path of tavoli-scan, which only tests/hostile/CMakeLists.txt knows.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/ProcessRun.h"

namespace {

namespace fs = std::filesystem;

// A hang guard, not a speed figure: generous enough for a sanitizer Debug build on a loaded
// two-core machine, short enough that ctest still reports a hang as this test's failure.
constexpr auto kHangDeadline = std::chrono::seconds(90);

// Peak resident size allowed for one process. A sanitizer build of the scanner needs well under
// this for a picture of --max-pixels 4 000 000; allocating what any of the oversized headers
// declare (65 000 × 65 000 × 3 bytes is 12 GB) would not fit.
constexpr long kMaxResidentKiB = 1024L * 1024L;

using Outcome = tavoli::test::ProcessRun;

// Runs tavoli-scan with `args` under the hang deadline.
Outcome runScan(const std::vector<std::string>& args) {
  const Outcome outcome =
      tavoli::test::runProcess(TAVOLI_SCAN_PATH, args, {.deadline = kHangDeadline});
  if (!outcome.started) {
    ADD_FAILURE() << "could not start " << TAVOLI_SCAN_PATH;
  }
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
