// Checks that an action throws one exception type with one exact text, as the misuse tables of
// the unit tests need.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>

#include <gtest/gtest.h>

namespace tavoli::test {

// The text `describe` gives for the E that `action` throws (its what() by default). Throwing
// nothing, or an exception of another type, is a test failure and gives "nothing thrown" or
// "other exception: <what>", which no expected text matches.
template <typename E, typename Action, typename Describe>
[[nodiscard]] std::string thrownText(Action&& action, Describe&& describe) {
  try {
    std::invoke(std::forward<Action>(action));
  } catch (const E& error) {
    return std::string(std::invoke(std::forward<Describe>(describe), error));
  } catch (const std::exception& other) {
    ADD_FAILURE() << "expected " << typeid(E).name() << ", got " << typeid(other).name();
    return std::string("other exception: ") + other.what();
  }
  ADD_FAILURE() << "nothing thrown, expected " << typeid(E).name();
  return "nothing thrown";
}

template <typename E, typename Action>
[[nodiscard]] std::string thrownText(Action&& action) {
  return thrownText<E>(std::forward<Action>(action), [](const E& error) { return error.what(); });
}

// Expects `action` to throw an E whose what() is exactly `text`.
template <typename E, typename Action>
void expectThrowWithText(Action&& action, std::string_view text) {
  EXPECT_EQ(thrownText<E>(std::forward<Action>(action)), text);
}

}  // namespace tavoli::test
