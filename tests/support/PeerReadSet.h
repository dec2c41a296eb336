// Folders of pictures with the text a peer reader reads from each (expected.tsv), read whole
// by the scan manager as a caller would. Header-only: GoogleTest and the picture loader come
// from the test binary that includes it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/BarcodeFormat.h"
#include "engine/ScanManager.h"
#include "imageio/ImageLoader.h"
#include "tests/support/ManifestText.h"

namespace tavoli::test {

// Scans each picture listed in folder/expected.tsv with a fresh TScanManager and checks that each
// one the peer reads gives a `format` symbol with the peer's text. A picture the peer reads
// nothing from goes to `onUnread(file, result)` (result may be nullptr). Returns how many
// pictures read as the peer reads them; a missing or empty table is a failure.
template <typename OnUnread>
int readPeerSet(const std::filesystem::path& folder, TBarcodeFormat format, OnUnread&& onUnread) {
  const std::vector<ExpectedText> rows = readExpectedTexts(folder / "expected.tsv");
  if (rows.empty()) {
    ADD_FAILURE() << "missing or empty " << (folder / "expected.tsv");
    return 0;
  }
  int read = 0;
  for (const auto& [file, text] : rows) {
    SCOPED_TRACE(file);
    TScanManager manager(TBarcodeFormat::NONE, nullptr);
    const auto result = manager.Scan(imageio::loadImageFile(folder / file));
    if (text.empty()) {
      onUnread(file, result.get());
      continue;
    }
    if (result == nullptr) {
      ADD_FAILURE() << "nothing read";
      continue;
    }
    EXPECT_EQ(result->format(), format);
    EXPECT_EQ(result->text(), text);
    ++read;
  }
  return read;
}

}  // namespace tavoli::test
