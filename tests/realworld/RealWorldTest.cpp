// The real-world picture sets kept outside the repository (photos no one on this project made),
// read whole. Opt-in: configure with -DTAVOLI_REALWORLD_DIR=<folder holding the sets> and run
// `ctest -L realworld`; without the folder every test here reports itself skipped.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/ScanManager.h"
#include "imageio/ImageLoader.h"
#include "tests/support/ManifestText.h"

namespace tavoli {
namespace {

// Why a test did not run: its set is not where the build was told to look.
std::string notFound(const std::filesystem::path& folder) {
  return "real-world set not found at '" + folder.string() +
         "': configure with -DTAVOLI_REALWORLD_DIR=<folder of the sets> to run it";
}

const std::filesystem::path kSets = TAVOLI_REALWORLD_DIR;

TEST(RealWorld, DataMatrixPhotosReadAsDmtxreadDoes) {
  const std::filesystem::path folder = kSets / "datamatrix";
  if (!std::filesystem::is_directory(folder)) {
    GTEST_SKIP() << notFound(folder);
  }
  const std::vector<test::ExpectedText> rows = test::readExpectedTexts(folder / "expected.tsv");
  ASSERT_FALSE(rows.empty()) << "missing or empty " << (folder / "expected.tsv");
  int read = 0;
  for (const auto& [file, text] : rows) {
    SCOPED_TRACE(file);
    TScanManager manager(TBarcodeFormat::NONE, nullptr);
    const auto result = manager.Scan(imageio::loadImageFile(folder / file));
    if (text.empty()) {
      // dmtxread finds nothing; of these only the picture without a symbol is asserted.
      if (file == "test_image08.png") {
        EXPECT_EQ(result, nullptr);
      }
      continue;
    }
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->format(), TBarcodeFormat::DATA_MATRIX);
    EXPECT_EQ(result->text(), text);
    ++read;
  }
  EXPECT_GT(read, 0) << "expected.tsv lists no symbol";
}

}  // namespace
}  // namespace tavoli
