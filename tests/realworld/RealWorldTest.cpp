// The real-world picture sets kept outside the repository (photos no one on this project made),
// read whole. Opt-in: configure with -DTAVOLI_REALWORLD_DIR=<folder holding the sets> and run
// `ctest -L realworld`; without the folder every test here reports itself skipped.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/PeerReadSet.h"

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
  const int read = test::readPeerSet(folder, TBarcodeFormat::DATA_MATRIX,
                                     [](const std::string& file, const TReadResult* result) {
                                       // dmtxread finds nothing; of these only the picture
                                       // without a symbol is asserted.
                                       if (file == "test_image08.png") {
                                         EXPECT_EQ(result, nullptr);
                                       }
                                     });
  EXPECT_GT(read, 0) << "expected.tsv lists no symbol";
}

}  // namespace
}  // namespace tavoli
