// Runs the real tavoli-scan binary and checks what scripts rely on: exit status, which stream
// carries what, JSON lines in argument order, standard input.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

struct ScanRun {
  int status = -1;
  std::string out;
  std::string err;
};

std::string readAll(std::FILE* file) {
  std::rewind(file);
  std::string text;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    text.append(buffer, n);
  }
  std::fclose(file);
  return text;
}

// Runs tavoli-scan with `args`, standard input from `stdinPath` (or /dev/null).
ScanRun scan(const std::vector<std::string>& args, const std::string& stdinPath = "/dev/null") {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open(stdinPath.c_str(), O_RDONLY);
    dup2(in, 0);
    dup2(fileno(out), 1);
    dup2(fileno(err), 2);
    std::vector<char*> argv;
    std::string program = TAVOLI_SCAN_PATH;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) {
      argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ScanRun run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = readAll(out);
  run.err = readAll(err);
  return run;
}

std::vector<nlohmann::json> jsonLines(const std::string& text) {
  std::vector<nlohmann::json> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    lines.push_back(nlohmann::json::parse(line));
  }
  return lines;
}

const std::string kFixtures = TAVOLI_FIXTURES_DIR;
const std::string kPicture = TAVOLI_EXAMPLES_DIR "/code128.png";
const std::string kCorrupt = kFixtures + "/cli/corrupt.png";
const std::string kMissing = kFixtures + "/cli/no-such-file.png";
const std::string kText = kFixtures + "/cli/not-a-picture.txt";

TEST(TavoliScan, UsageErrorsExitTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--no-such-option", kPicture},
      {"--format", "NOT_A_FORMAT", kPicture},
      {"--jobs", "0", kPicture},
      {"--ean-extensions", "3", kPicture},
      {"-", "-"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    const ScanRun run = scan(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_FALSE(run.err.empty());
  }
}

TEST(TavoliScan, HelpAndVersionExitZero) {
  const ScanRun help = scan({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--max-pixels"), std::string::npos);
  const ScanRun version = scan({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_NE(version.out.find("tavoli-scan"), std::string::npos);
}

TEST(TavoliScan, FormatNamesAreCaseInsensitive) {
  EXPECT_NE(scan({"-f", "qr_code", "--format", "Code_128", kPicture}).status, 2);
}

TEST(TavoliScan, UnreadableAndBrokenFilesInPlainOutput) {
  struct Case {
    std::string file;
    int status;
    std::string err;
  };

  const Case cases[] = {
      {kMissing, 2, kMissing + ": "},
      {kCorrupt, 2, kCorrupt + ": "},
      {kText, 2, kText + ": "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const ScanRun run = scan({c.file});
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err.rfind(c.err, 0), 0u) << run.err;
    EXPECT_TRUE(run.out.empty());
  }
}

TEST(TavoliScan, JsonLinesKeepArgumentOrderUnderParallelJobs) {
  std::vector<std::string> files;
  for (int i = 0; i < 12; ++i) {
    files.push_back(i % 3 == 0 ? kPicture : (i % 3 == 1 ? kMissing : kCorrupt));
  }
  std::vector<std::string> args = {"--json", "--jobs", "4"};
  args.insert(args.end(), files.begin(), files.end());
  const ScanRun run = scan(args);
  EXPECT_EQ(run.status, 2);
  const auto lines = jsonLines(run.out);
  ASSERT_EQ(lines.size(), files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lines[i]["file"], files[i]);
    EXPECT_EQ(lines[i].contains("error"), files[i] != kPicture);
  }
}

TEST(TavoliScan, NothingFoundIsExitOneWithNullText) {
  const std::string blank = TAVOLI_FIXTURES_DIR "/cli/blank.pgm";
  const ScanRun plain = scan({blank});
  EXPECT_EQ(plain.status, 1);
  EXPECT_EQ(plain.err, blank + ": Unreadable!\n");
  EXPECT_TRUE(plain.out.empty());

  const ScanRun json = scan({"--json", blank});
  EXPECT_EQ(json.status, 1);
  const auto lines = jsonLines(json.out);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["file"], blank);
  EXPECT_TRUE(lines[0]["text"].is_null());
}

TEST(TavoliScan, StandardInputIsNamedDash) {
  const std::string blank = TAVOLI_FIXTURES_DIR "/cli/blank.pgm";
  const ScanRun run = scan({"--json", "-"}, blank);
  EXPECT_EQ(run.status, 1);
  const auto lines = jsonLines(run.out);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["file"], "-");

  const ScanRun corrupt = scan({"-"}, kCorrupt);
  EXPECT_EQ(corrupt.status, 2);
  EXPECT_EQ(corrupt.err.rfind("-: ", 0), 0u) << corrupt.err;
}

TEST(TavoliScan, MaxPixelsRefusesLargePictures) {
  const ScanRun run = scan({"--max-pixels", "100", kPicture});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("exceeds"), std::string::npos) << run.err;
}

}  // namespace
