// What a fallible call returns: a value, or the one line that says why there
// is none ("cannot write out.png: No space left on device").
//
//   Result<std::unique_ptr<pc::Host>> window = open_window(...);
//   if (!window) {
//     say(window.error());
//   }
//   use(*window);
//
// [[nodiscard]]: a failure cannot be dropped unseen. Status is the result
// of a call that has no value to give.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace host {

// The reason a call failed, in one line; a Result of any type is made from it.
struct Failure {
  std::string line;
};

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : held_(std::move(value)) {}
  Result(Failure failure) : held_(std::move(failure)) {}

  [[nodiscard]] bool ok() const { return std::holds_alternative<T>(held_); }
  explicit operator bool() const { return ok(); }

  // The value; only when ok().
  [[nodiscard]] T& operator*() { return std::get<T>(held_); }
  [[nodiscard]] T* operator->() { return &**this; }
  // The value, moved out; only when ok().
  [[nodiscard]] T take() { return std::move(**this); }

  // Why there is no value; empty when ok().
  [[nodiscard]] const std::string& error() const {
    static const std::string none;
    const Failure* failure = std::get_if<Failure>(&held_);
    return failure != nullptr ? failure->line : none;
  }

 private:
  std::variant<T, Failure> held_;
};

class [[nodiscard]] Status {
 public:
  Status() = default;  // success
  Status(Failure failure) : result_(std::move(failure)) {}

  [[nodiscard]] bool ok() const { return result_.ok(); }
  explicit operator bool() const { return ok(); }
  [[nodiscard]] const std::string& error() const { return result_.error(); }

 private:
  Result<std::monostate> result_{std::monostate{}};
};

}  // namespace host
