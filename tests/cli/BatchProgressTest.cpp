/*
 * Pins the wording of batch progress and summaries by passing in fixed counts and seconds, and
 * captures the progress line in a string stream to see it drawn and wiped. The drawn line is given
 * no time, so only its start is compared.
 */
#include "cli/BatchProgress.h"

#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace tavoli::cli {
namespace {

TEST(BatchProgress, ProgressTextGivesRateAndTimeLeft) {
  struct Case {
    std::size_t done;
    std::size_t total;
    double seconds;
    std::string expected;
  };

  // Time left is the remaining files over the rate: 9900 files at 25 per second take 396 s, shown
  // as 6 min 36 s. With hours in play the seconds are dropped: 99999 s gives 27 h 46 min.
  const Case cases[] = {
      {0, 10, 0.0, "[0/10]"},
      {3, 10, 0.5, "[3/10]"},
      {5, 10, 2.0, "[5/10] 2.5 files/s, 2 s left"},
      {100, 10000, 4.0, "[100/10000] 25 files/s, 6 min 36 s left"},
      {1, 100000, 1.0, "[1/100000] 1.0 files/s, 27 h 46 min left"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(progressText(c.done, c.total, c.seconds), c.expected);
  }
}

TEST(BatchProgress, LineIsErasedBeforeOtherOutputAndNeverDrawnWhenDisabled) {
  std::ostringstream shown;
  BatchProgress progress(shown, 10, true);
  progress.update(3);
  EXPECT_TRUE(shown.str().starts_with("\r[3/10]")) << shown.str();
  progress.clear();
  const std::string text = shown.str();
  EXPECT_TRUE(text.ends_with("\r")) << text;
  // Cleared with as many spaces as were drawn.
  EXPECT_EQ(text.find_first_not_of(' ', text.find('\r', 1) + 1), text.size() - 1);

  std::ostringstream hidden;
  BatchProgress disabled(hidden, 10, false);
  disabled.update(3);
  disabled.clear();
  EXPECT_TRUE(hidden.str().empty());
}

TEST(BatchProgress, SummaryCountsFilesSymbolsUnreadableAndErrors) {
  BatchTally tally;
  // An outcome with neither symbols nor an error counts as unreadable, not as an error.
  const FileOutcome read("a", {Barcode{}, Barcode{}}, {});
  const FileOutcome nothing("b", {}, {});
  const FileOutcome broken("c", {}, "truncated PNG data");
  tally.add(read);
  tally.add(nothing);
  tally.add(broken);
  tally.seconds = 1.3;
  EXPECT_EQ(summaryLine(tally), "tavoli-scan: 3 files, 2 symbols, 1 unreadable, 1 error, 1.3 s");
}

}  // namespace
}  // namespace tavoli::cli
