// Runs a program as a child process for the end-to-end tests: its exit status, what it wrote,
// and how much memory and time it took. A crash, hang or runaway allocation in the child fails
// one case instead of the test binary.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace tavoli::test {

struct ProcessRun {
  int exitCode = -1;        // -1 when the process did not exit normally (or could not start)
  int signal = 0;           // the signal that ended it, 0 if none
  bool timedOut = false;    // killed at the deadline
  bool started = true;      // false when fork failed
  long maxResidentKiB = 0;  // peak resident size
  std::string standardOutput;
  std::string standardError;
};

struct ProcessOptions {
  // File read as standard input.
  std::string standardInput = "/dev/null";
  // Killed with SIGKILL after this long; zero waits for ever.
  std::chrono::milliseconds deadline{0};
};

// Runs `program` with `args` (argv[0] is the program) and collects the outcome. Standard output
// and error go to temporary files, read back once the child has ended. Never throws but
// std::bad_alloc.
[[nodiscard]] ProcessRun runProcess(const std::string& program,
                                    const std::vector<std::string>& args,
                                    const ProcessOptions& options = {});

}  // namespace tavoli::test
