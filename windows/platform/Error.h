// The program's error: a message for the player, raised by any layer and shown by the top-level handler.
#pragma once

#include <exception>
#include <string>

namespace sljy::win::platform {

class Error : public std::exception {
 public:
  explicit Error(std::wstring message);
  const std::wstring& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return narrow_.c_str(); }

 private:
  std::wstring message_;
  std::string narrow_;  // UTF-8, for diagnostics only
};

}  // namespace sljy::win::platform
