/*
 * Scans the inputs on worker threads while the calling thread reports them in input order. Workers
 * claim indices from a shared atomic counter and store each outcome in the slot of that index; the
 * caller waits for slot 0, then 1, and so on. Only the calling thread writes reports, progress and
 * summary, so those need no lock, while the slots are guarded by the mutex.
 */
#include "cli/BatchRunner.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "cli/BatchProgress.h"
#include "cli/FileScan.h"
#include "cli/InputWalk.h"
#include "cli/Report.h"

namespace tavoli::cli {

namespace {

// Batches shorter than this end before a progress line would tell anyone anything.
constexpr std::size_t kLongBatch = 50;

}  // namespace

int runBatch(const ScanOptions& options, std::istream& in, std::ostream& out, std::ostream& err,
             bool errIsTerminal) {
  const auto start = std::chrono::steady_clock::now();
  WalkReport walk;
  const std::vector<Input> inputs = collectInputs(options.files, options.recursive, err, walk);
  const std::size_t count = inputs.size();
  std::vector<std::optional<FileOutcome>> outcomes(count);
  std::mutex mutex;
  std::condition_variable ready;
  std::atomic<std::size_t> next{0};

  const auto work = [&] {
    for (std::size_t i = next++; i < count; i = next++) {
      FileOutcome outcome = scanFile(inputs[i].path, options, in, inputs[i].discovered);
      // Taken only after the scan, so that files are scanned in parallel and the lock covers just
      // the hand-over.
      const std::lock_guard lock(mutex);
      outcomes[i] = std::move(outcome);
      ready.notify_all();
    }
  };

  // At least one thread and no more than there are files: 8 jobs for 3 files start 3 threads, 0
  // jobs start 1.
  const std::size_t threadCount = std::clamp<std::size_t>(
      static_cast<std::size_t>(std::max(options.jobs, 1)), 1, std::max<std::size_t>(count, 1));
  // Declared after the slots, mutex and counter the workers refer to, so the threads are joined
  // before those are destroyed.
  std::vector<std::jthread> workers;
  workers.reserve(threadCount);
  for (std::size_t t = 0; t < threadCount; ++t) {
    workers.emplace_back(work);
  }

  const bool showProgress =
      options.progress == Progress::On ||
      (options.progress == Progress::Auto && errIsTerminal && count >= kLongBatch);
  BatchProgress progress(err, count, showProgress);
  // Files named together (or found in a directory) are prefixed with their name.
  const bool severalFiles = options.files.size() > 1 || count > 1 || options.recursive;
  BatchTally tally;
  tally.errors = walk.errors;
  for (std::size_t i = 0; i < count; ++i) {
    FileOutcome outcome;
    {
      std::unique_lock lock(mutex);
      ready.wait(lock, [&] { return outcomes[i].has_value(); });
      outcome = std::move(*outcomes[i]);
      // Frees the slot's storage, so reported outcomes do not pile up during a long batch.
      outcomes[i].reset();
    }
    if (!outcome.skipped) {
      progress.clear();
      tally.add(outcome);
      if (options.json) {
        if (outcome.failed()) {
          err << outcome.file << ": " << outcome.error << '\n';
        }
        for (const nlohmann::json& line : toJsonLines(outcome)) {
          // Indent -1 keeps each object on one line; the replace handler substitutes invalid
          // UTF-8, where the default would throw.
          out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        }
      } else {
        printPlain(outcome, severalFiles, options.plainStyle, out, err);
      }
      out.flush();
    }
    progress.update(i + 1);
  }
  progress.clear();
  if (options.summary) {
    tally.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    err << summaryLine(tally) << '\n';
  }
  // Errors outrank unreadable files in the exit status, and problems met while walking directories
  // count too.
  if (tally.errors > 0) {
    return kError;
  }
  return tally.unreadable > 0 ? kNothingFound : kAllDecoded;
}

}  // namespace tavoli::cli
