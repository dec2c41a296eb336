// The raw bytes of a symbol's byte-mode segments, in symbol order.
#pragma once

#include <cstdint>
#include <vector>

namespace tavoli {

// An ordered list of byte arrays. Shared by the result metadata that carries it
// (std::shared_ptr<TByteSegments>); an empty array is an acceptable segment.
class TByteSegments final {
 public:
  using Segment = std::vector<std::uint8_t>;

  [[nodiscard]] int Count() const noexcept { return static_cast<int>(FList.size()); }

  void Clear() noexcept { FList.clear(); }

  [[nodiscard]] int GetCapacity() const noexcept { return static_cast<int>(FList.capacity()); }

  // A capacity below the count first drops the trailing segments.
  void SetCapacity(int capacity);

  // Appends `segment` and returns its index.
  int Add(Segment segment);

  [[nodiscard]] const Segment& operator[](int index) const {
    return FList[static_cast<std::size_t>(index)];
  }

  [[nodiscard]] auto begin() const noexcept { return FList.begin(); }

  [[nodiscard]] auto end() const noexcept { return FList.end(); }

 private:
  std::vector<Segment> FList;
};

}  // namespace tavoli
