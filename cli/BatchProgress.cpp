/*
 * Tallies a batch's outcomes and words its summary and progress texts, the latter drawn in place
 * on a stream. BatchProgress::update() gets its line from progressText() and keeps its width,
 * which the next update() and clear() need to blank it. The caller has to call clear() before
 * other output to that stream and once more at the end, because the final update() neither draws
 * nor erases.
 */
#include "cli/BatchProgress.h"

#include <cmath>
#include <cstdio>

namespace tavoli::cli {

namespace {

// Redrawing more often only costs terminal output.
constexpr auto kRedrawInterval = std::chrono::milliseconds(200);

std::string counted(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string fixed(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// Rounds before choosing units, so 59.6 gives "1 min 0 s" and not "60 s". From an hour on the
// seconds are dropped: 3725 gives "1 h 2 min".
std::string duration(double seconds) {
  const auto whole = static_cast<long long>(std::llround(std::max(seconds, 0.0)));
  if (whole < 60) {
    return std::to_string(whole) + " s";
  }
  const long long minutes = whole / 60;
  if (minutes < 60) {
    return std::to_string(minutes) + " min " + std::to_string(whole % 60) + " s";
  }
  return std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min";
}

}  // namespace

void BatchTally::add(const FileOutcome& outcome) {
  ++files;
  symbols += outcome.barcodes.size();
  // Tested first because a failed file has no symbols either and would otherwise count as
  // unreadable.
  if (outcome.failed()) {
    ++errors;
  } else if (outcome.barcodes.empty()) {
    ++unreadable;
  }
}

std::string summaryLine(const BatchTally& tally) {
  return "tavoli-scan: " + counted(tally.files, "file", "files") + ", " +
         counted(tally.symbols, "symbol", "symbols") + ", " + std::to_string(tally.unreadable) +
         " unreadable, " + counted(tally.errors, "error", "errors") + ", " +
         fixed(tally.seconds, 1) + " s";
}

std::string progressText(std::size_t done, std::size_t total, double seconds) {
  std::string text = "[" + std::to_string(done) + "/" + std::to_string(total) + "]";
  // Before a second has passed the rate says more about start-up than about the batch.
  if (done == 0 || seconds < 1.0) {
    return text;
  }
  // Cannot be zero here, so the division below is defined. 30 of 120 files in 4 s give 7.5 files/s
  // and 90 / 7.5 = "12 s left".
  const double rate = static_cast<double>(done) / seconds;
  text += " " + fixed(rate, rate < 10.0 ? 1 : 0) + " files/s, " +
          duration(static_cast<double>(total - done) / rate) + " left";
  return text;
}

BatchProgress::BatchProgress(std::ostream& err, std::size_t total, bool enabled)
    : FErr(err),
      FTotal(total),
      FEnabled(enabled),
      FStart(std::chrono::steady_clock::now()),
      FLastDrawn(FStart) {}

void BatchProgress::update(std::size_t done) {
  if (!FEnabled || done >= FTotal) {
    return;
  }
  const auto now = std::chrono::steady_clock::now();
  // The interval holds only while a line is shown; after clear() the next update draws at once.
  if (FShown && now - FLastDrawn < kRedrawInterval) {
    return;
  }
  FLastDrawn = now;
  const std::string text =
      progressText(done, FTotal, std::chrono::duration<double>(now - FStart).count());
  // Spaces over what a longer previous line left behind.
  FErr << '\r' << text << std::string(FWidth > text.size() ? FWidth - text.size() : 0, ' ')
       << std::flush;
  FWidth = text.size();
  FShown = true;
}

void BatchProgress::clear() {
  if (!FShown) {
    return;
  }
  FErr << '\r' << std::string(FWidth, ' ') << '\r' << std::flush;
  FShown = false;
}

}  // namespace tavoli::cli
