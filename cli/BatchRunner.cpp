#include "cli/BatchRunner.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "cli/FileScan.h"
#include "cli/Report.h"

namespace tavoli::cli {

int runBatch(const ScanOptions& options, std::istream& in, std::ostream& out, std::ostream& err) {
  const std::size_t count = options.files.size();
  std::vector<std::optional<FileOutcome>> outcomes(count);
  std::mutex mutex;
  std::condition_variable ready;
  std::atomic<std::size_t> next{0};

  const auto work = [&] {
    for (std::size_t i = next++; i < count; i = next++) {
      FileOutcome outcome = scanFile(options.files[i], options, in);
      const std::lock_guard lock(mutex);
      outcomes[i] = std::move(outcome);
      ready.notify_all();
    }
  };

  const std::size_t threadCount = std::clamp<std::size_t>(
      static_cast<std::size_t>(std::max(options.jobs, 1)), 1, std::max<std::size_t>(count, 1));
  std::vector<std::jthread> workers;
  workers.reserve(threadCount);
  for (std::size_t t = 0; t < threadCount; ++t) {
    workers.emplace_back(work);
  }

  bool anyFailed = false;
  bool anyUnread = false;
  for (std::size_t i = 0; i < count; ++i) {
    FileOutcome outcome;
    {
      std::unique_lock lock(mutex);
      ready.wait(lock, [&] { return outcomes[i].has_value(); });
      outcome = std::move(*outcomes[i]);
      outcomes[i].reset();
    }
    anyFailed = anyFailed || outcome.failed();
    anyUnread = anyUnread || (!outcome.failed() && outcome.barcodes.empty());
    if (options.json) {
      if (outcome.failed()) {
        err << outcome.file << ": " << outcome.error << '\n';
      }
      for (const nlohmann::json& line : toJsonLines(outcome)) {
        out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
      }
    } else {
      printPlain(outcome, count > 1, options.plainStyle, out, err);
    }
    out.flush();
  }
  if (anyFailed) {
    return kError;
  }
  return anyUnread ? kNothingFound : kAllDecoded;
}

}  // namespace tavoli::cli
