// Reader options as the engine's hint dictionary.
#pragma once

#include <memory>

#include "engine/DecodeHints.h"
#include "tavoli/ReaderOptions.h"

namespace tavoli::Api {

// A fresh dictionary carrying `options`; each scan gets its own. Throws std::invalid_argument
// when the character set is one the platform cannot convert from: every byte-mode symbol would
// otherwise be unreadable without a word.
[[nodiscard]] std::unique_ptr<TDecodeHints> hintsFor(const ReaderOptions& options);

}  // namespace tavoli::Api
