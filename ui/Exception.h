// The class library's exceptions: what the start-up's top-level handler reports.
#pragma once

#include <exception>
#include <string>

namespace ui {

class Exception : public std::exception {
 public:
  explicit Exception(std::wstring message);
  const std::wstring& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return narrow_.c_str(); }

 private:
  std::wstring message_;
  std::string narrow_;  // UTF-8, for diagnostics only
};

class ERegistryException : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace ui
