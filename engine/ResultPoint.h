// Points in picture coordinates that detectors and readers report, and the callback through
// which a caller can watch candidate points as they are found.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tavoli {

// A point in picture coordinates. Finder and alignment patterns extend it. Points are shared
// between a result, the detector that found them and any callback, so they are held by
// std::shared_ptr (IResultPointPtr). Not thread-safe: a point belongs to one scan.
class IResultPoint {
 public:
  virtual ~IResultPoint() = default;

  virtual void setX(float value) = 0;
  virtual void setY(float value) = 0;
  [[nodiscard]] virtual float x() const noexcept = 0;
  [[nodiscard]] virtual float y() const noexcept = 0;

  // True iff `other` is a TResultPoint with exactly equal coordinates; false for nullptr.
  // Throws EInvalidCastException for a point of another class.
  [[nodiscard]] virtual bool Equals(const IResultPoint* other) const = 0;
  [[nodiscard]] virtual std::int32_t GetHashCode() const = 0;
  // "(x),(y)", built on the first call and kept, even if a coordinate changes later.
  [[nodiscard]] virtual std::string ToString() const = 0;

 protected:
  IResultPoint() = default;
  IResultPoint(const IResultPoint&) = default;
  IResultPoint& operator=(const IResultPoint&) = default;
};

using IResultPointPtr = std::shared_ptr<IResultPoint>;

using TResultPointCallback = std::function<void(const IResultPointPtr& point)>;

// The value stored under NEED_RESULT_POINT_CALLBACK in a hint dictionary.
class TResultPointEventObject final {
 public:
  explicit TResultPointEventObject(TResultPointCallback event)
      : FResultPointCallback(std::move(event)) {}

  [[nodiscard]] const TResultPointCallback& Event() const noexcept { return FResultPointCallback; }

 private:
  TResultPointCallback FResultPointCallback;
};

}  // namespace tavoli
