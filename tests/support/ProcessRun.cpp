/*
 * Forks a child whose three standard streams are files, waits for it with or without a deadline,
 * and turns its wait status and resource usage into a ProcessRun. The output files are opened
 * before the fork so that both processes share them, and the parent need not drain them while it
 * waits, as it would with pipes.
 */
#include "tests/support/ProcessRun.h"

#include <cstdio>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tavoli::test {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};

using File = std::unique_ptr<std::FILE, FileCloser>;

// Rewinds first because the child's writes moved the file offset, which both processes share after
// the fork.
std::string readAll(std::FILE* file) {
  std::rewind(file);
  std::string text;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    text.append(buffer, n);
  }
  return text;
}

}  // namespace

ProcessRun runProcess(const std::string& program, const std::vector<std::string>& args,
                      const ProcessOptions& options) {
  // argv is built before fork: the child may only call async-signal-safe functions.
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> rawArgv;
  for (std::string& arg : argv) {
    rawArgv.push_back(arg.data());
  }
  rawArgv.push_back(nullptr);
  const File out(std::tmpfile());
  const File err(std::tmpfile());

  ProcessRun run;
  if (!out || !err) {
    run.started = false;
    return run;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    // An input file that cannot be opened ends the child with 127, as a failed execv does; both
    // show as exitCode 127 with started still true.
    const int in = ::open(options.standardInput.c_str(), O_RDONLY);
    if (in < 0) {
      ::_exit(127);
    }
    ::dup2(in, STDIN_FILENO);
    ::dup2(::fileno(out.get()), STDOUT_FILENO);
    ::dup2(::fileno(err.get()), STDERR_FILENO);
    ::execv(rawArgv[0], rawArgv.data());
    ::_exit(127);
  }
  if (child < 0) {
    run.started = false;
    return run;
  }

  const bool bounded = options.deadline.count() > 0;
  const auto deadline = std::chrono::steady_clock::now() + options.deadline;
  int status = 0;
  rusage usage{};
  for (;;) {
    // With WNOHANG the call returns 0 while the child runs, which leads to the deadline check and
    // a 20 ms sleep; without a deadline it blocks.
    const pid_t done = ::wait4(child, &status, bounded ? WNOHANG : 0, &usage);
    if (done == child) {
      break;
    }
    if (done < 0) {
      run.started = false;
      return run;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::wait4(child, &status, 0, &usage);
      // The blocking wait4 after the kill has reaped the child, so its signal and peak memory are
      // still reported.
      run.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (WIFEXITED(status)) {
    run.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    run.signal = WTERMSIG(status);
  }
  run.maxResidentKiB = usage.ru_maxrss;
  run.standardOutput = readAll(out.get());
  run.standardError = readAll(err.get());
  return run;
}

}  // namespace tavoli::test
