/*
 * Moves segments into the list and adjusts its storage; a negative capacity counts as 0 and so
 * drops every segment.
 */
#include "engine/ByteSegments.h"

#include <algorithm>
#include <utility>

namespace tavoli {

void TByteSegments::SetCapacity(int capacity) {
  const auto wanted = static_cast<std::size_t>(std::max(capacity, 0));
  if (wanted < FList.size()) {
    FList.resize(wanted);
    FList.shrink_to_fit();
  } else {
    FList.reserve(wanted);
  }
}

int TByteSegments::Add(Segment segment) {
  FList.push_back(std::move(segment));
  return Count() - 1;
}

}  // namespace tavoli
