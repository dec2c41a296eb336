/*
 * Wraps a string, a number or shared byte segments as a const value behind the common base
 * pointer; turnResultBack recovers the concrete type with dynamic_cast.
 */
#include "engine/ResultMetaData.h"

namespace tavoli {

std::shared_ptr<const IMetaData> TResultMetaData::CreateStringMetadata(std::string value) {
  return std::make_shared<const TStringMetadata>(std::move(value));
}

std::shared_ptr<const IMetaData> TResultMetaData::CreateIntegerMetadata(std::int32_t value) {
  return std::make_shared<const TIntegerMetadata>(value);
}

std::shared_ptr<const IMetaData> TResultMetaData::CreateByteSegmentsMetadata(
    std::shared_ptr<const TByteSegments> value) {
  return std::make_shared<const TByteSegmentsMetadata>(std::move(value));
}

}  // namespace tavoli
