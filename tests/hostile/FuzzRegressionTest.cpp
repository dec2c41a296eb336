// Replays the inputs that once made a fuzz target fail, and gives every target a short run of
// deterministic random inputs, so the gcc sanitizer build covers the fuzz bodies too (the
// fuzzers themselves build only with clang).
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "fuzz/FuzzTargets.h"

namespace {

namespace fs = std::filesystem;

fs::path regressionsFolder() {
  // TAVOLI_FIXTURES_DIR is <root>/tests/fixtures; the regression inputs live in <root>/fuzz.
  return fs::path(TAVOLI_FIXTURES_DIR).parent_path().parent_path() / "fuzz" / "regressions";
}

std::vector<std::uint8_t> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The build makes one fuzzer per name of cmake/FuzzTargets.cmake: each needs a body here, and a
// body without a name would never be fuzzed.
TEST(FuzzTargets, BodiesMatchTheBuildsList) {
  std::vector<std::string> listed;
  std::string_view names = TAVOLI_FUZZ_TARGETS;
  while (!names.empty()) {
    const std::size_t comma = std::min(names.find(','), names.size());
    listed.emplace_back(names.substr(0, comma));
    names.remove_prefix(std::min(comma + 1, names.size()));
  }
  std::vector<std::string> bodies;
  for (const auto& target : tavoli::fuzz::kTargets) {
    bodies.emplace_back(target.name);
  }
  std::sort(listed.begin(), listed.end());
  std::sort(bodies.begin(), bodies.end());
  EXPECT_EQ(bodies, listed);
}

TEST(FuzzTargets, ReplayEveryRecordedRegression) {
  const fs::path root = regressionsFolder();
  for (const auto& target : tavoli::fuzz::kTargets) {
    const fs::path folder = root / std::string(target.name);
    if (!fs::is_directory(folder)) {
      continue;
    }
    std::vector<fs::path> inputs;
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.is_regular_file() && entry.path().filename() != "README.md") {
        inputs.push_back(entry.path());
      }
    }
    std::sort(inputs.begin(), inputs.end());
    for (const fs::path& input : inputs) {
      SCOPED_TRACE(input.string());
      const std::vector<std::uint8_t> data = readFile(input);
      // A failure aborts (a sanitizer report or fuzzCheck); an unexpected exception fails here.
      EXPECT_NO_THROW(target.run(data));
    }
  }
}

// Random bytes of random length. The seed is fixed and the bytes are taken from the engine's raw
// output (no distribution, whose results differ between standard libraries), so every run sees
// the same inputs.
TEST(FuzzTargets, SurviveDeterministicRandomInputs) {
  std::mt19937 random(20261215);
  for (const auto& target : tavoli::fuzz::kTargets) {
    SCOPED_TRACE(std::string(target.name));
    for (int round = 0; round < 40; ++round) {
      const std::size_t length = random() % 1500;
      std::vector<std::uint8_t> data(length);
      for (std::uint8_t& value : data) {
        value = static_cast<std::uint8_t>(random() >> 24);
      }
      EXPECT_NO_THROW(target.run(data)) << "round " << round;
    }
  }
}

}  // namespace
