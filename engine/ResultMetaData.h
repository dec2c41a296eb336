// Metadata values a reader attaches to a result, and the dictionary that holds them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/ByteSegments.h"
#include "engine/ResultMetadataType.h"

namespace tavoli {

// Base of every metadata value. Values are immutable and shared between results
// (std::shared_ptr<const IMetaData>).
class IMetaData {
 public:
  virtual ~IMetaData() = default;

 protected:
  IMetaData() = default;
  IMetaData(const IMetaData&) = default;
  IMetaData& operator=(const IMetaData&) = default;
};

class TStringMetadata final : public IMetaData {
 public:
  explicit TStringMetadata(std::string value) : FValue(std::move(value)) {}

  [[nodiscard]] const std::string& Value() const noexcept { return FValue; }

 private:
  std::string FValue;
};

class TIntegerMetadata final : public IMetaData {
 public:
  explicit TIntegerMetadata(std::int32_t value) : FValue(value) {}

  [[nodiscard]] std::int32_t Value() const noexcept { return FValue; }

 private:
  std::int32_t FValue;
};

class TByteSegmentsMetadata final : public IMetaData {
 public:
  explicit TByteSegmentsMetadata(std::shared_ptr<const TByteSegments> value)
      : FValue(std::move(value)) {}

  [[nodiscard]] const std::shared_ptr<const TByteSegments>& Value() const noexcept {
    return FValue;
  }

 private:
  std::shared_ptr<const TByteSegments> FValue;
};

// Dictionary from metadata kind to value, ordered by kind.
class TResultMetaData final
    : public std::map<TResultMetadataType, std::shared_ptr<const IMetaData>> {
 public:
  [[nodiscard]] static std::shared_ptr<const IMetaData> CreateStringMetadata(std::string value);
  [[nodiscard]] static std::shared_ptr<const IMetaData> CreateIntegerMetadata(std::int32_t value);
  [[nodiscard]] static std::shared_ptr<const IMetaData> CreateByteSegmentsMetadata(
      std::shared_ptr<const TByteSegments> value);
};

}  // namespace tavoli
