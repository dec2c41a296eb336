// The hint dictionary: options a caller passes down to every reader of one decode.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/BarcodeFormat.h"
#include "engine/DecodeHintType.h"
#include "engine/Exceptions.h"
#include "engine/ResultPoint.h"

namespace tavoli {

// What a key carries: nothing (presence only), a format list (POSSIBLE_FORMATS), the point
// callback (NEED_RESULT_POINT_CALLBACK), a character-set name (CHARACTER_SET) or integers
// (ALLOWED_LENGTHS, ALLOWED_EAN_EXTENSIONS).
using THintValue =
    std::variant<std::monostate, std::vector<TBarcodeFormat>,
                 std::shared_ptr<TResultPointEventObject>, std::string, std::vector<int>>;

// Owned by its scan manager and handed as a pointer to const to every reader of a decode: readers
// only read it (a reader that needs a variant, such as the row scanner's mirrored attempt without
// the point callback, works on its own copy). Not thread-safe: one dictionary belongs to one scan
// at a time.
class TDecodeHints final {
 public:
  [[nodiscard]] bool contains(TDecodeHintType key) const { return FItems.contains(key); }

  [[nodiscard]] bool empty() const noexcept { return FItems.empty(); }

  [[nodiscard]] std::size_t size() const noexcept { return FItems.size(); }

  // Adds the key or replaces its value.
  void put(TDecodeHintType key, THintValue value = {}) { FItems[key] = std::move(value); }

  void remove(TDecodeHintType key) { FItems.erase(key); }

  // The key's value, or nullptr when absent.
  [[nodiscard]] const THintValue* get(TDecodeHintType key) const {
    const auto it = FItems.find(key);
    return it == FItems.end() ? nullptr : &it->second;
  }

  [[nodiscard]] THintValue* get(TDecodeHintType key) {
    const auto it = FItems.find(key);
    return it == FItems.end() ? nullptr : &it->second;
  }

  // The key's value as a T; nullptr when the key is absent. Throws EInvalidCastException when
  // the key holds a value of another kind.
  template <typename T>
  [[nodiscard]] const T* valueAs(TDecodeHintType key) const {
    const THintValue* value = get(key);
    if (value == nullptr) {
      return nullptr;
    }
    const T* typed = std::get_if<T>(value);
    if (typed == nullptr) {
      throw EInvalidCastException();
    }
    return typed;
  }

  template <typename T>
  [[nodiscard]] T* valueAs(TDecodeHintType key) {
    return const_cast<T*>(std::as_const(*this).valueAs<T>(key));
  }

  // The key's value as a T; nullptr when the key is absent or holds another kind.
  template <typename T>
  [[nodiscard]] const T* valueIf(TDecodeHintType key) const {
    const THintValue* value = get(key);
    return value == nullptr ? nullptr : std::get_if<T>(value);
  }

 private:
  std::map<TDecodeHintType, THintValue> FItems;
};

// The point callback stored in `hints`, or nullptr when there is none (no dictionary, no key,
// a value of another kind or an unassigned callback).
[[nodiscard]] inline const TResultPointCallback* resultPointCallback(const TDecodeHints* hints) {
  if (hints == nullptr) {
    return nullptr;
  }
  const auto* event = hints->valueIf<std::shared_ptr<TResultPointEventObject>>(
      TDecodeHintType::NEED_RESULT_POINT_CALLBACK);
  if (event == nullptr || *event == nullptr || !(*event)->Event()) {
    return nullptr;
  }
  return &(*event)->Event();
}

}  // namespace tavoli
