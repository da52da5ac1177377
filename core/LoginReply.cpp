#include "core/LoginReply.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include <nlohmann/json.hpp>

namespace sljy::core {

namespace {

// The JSON parser accepts only UTF-8, but the reply is in the ANSI code page. Before parsing, every
// byte 0x80-0xFF becomes the two-byte UTF-8 form of U+0700 + byte (U+0780-U+07FF), and every \u escape
// for U+0700-U+07FF gets an escaped U+0700 in front of it, so that in a decoded string U+0780-U+07FF
// alone always stands for a raw byte and U+0700 marks the next character as written by an escape.
constexpr char32_t kMarker = 0x700;
constexpr char32_t kRawFirst = 0x780;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The value of the four hex digits at `at`, or -1.
long EscapeValue(std::string_view text, size_t at) {
  if (text.size() - at < 4) return -1;
  long value = 0;
  for (size_t i = at; i < at + 4; ++i) {
    const int digit = HexValue(text[i]);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

void AppendRaw(std::string& out, unsigned char byte) {
  if (byte < 0x80) {
    out += static_cast<char>(byte);
    return;
  }
  const char32_t c = kMarker + byte;
  out += static_cast<char>(0xC0 | (c >> 6));
  out += static_cast<char>(0x80 | (c & 0x3F));
}

// Outside strings, bytes 1-32 become spaces: the reply's white space is wider than JSON's.
std::string ToParserText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  bool inString = false;
  for (size_t at = 0; at < text.size(); ++at) {
    const unsigned char byte = static_cast<unsigned char>(text[at]);
    if (!inString) {
      if (byte == '"') inString = true;
      if (byte >= 1 && byte <= 32) {
        out += ' ';
      } else {
        AppendRaw(out, byte);
      }
      continue;
    }
    if (byte == '"') {
      inString = false;
    } else if (byte == '\\' && at + 1 < text.size()) {
      out += '\\';
      ++at;
      if (text[at] == 'u') {
        const long value = EscapeValue(text, at + 1);
        if (value >= static_cast<long>(kMarker) && value <= 0x7FF) out += "u0700\\";
      }
      AppendRaw(out, static_cast<unsigned char>(text[at]));
      continue;
    }
    AppendRaw(out, byte);
  }
  return out;
}

size_t SequenceLength(unsigned char lead) { return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4; }

// A string from the parser back to the reply's bytes. The parser hands over valid UTF-8 only.
std::string ToReplyBytes(const std::string& parsed) {
  std::string bytes;
  bytes.reserve(parsed.size());
  bool escaped = false;
  for (size_t at = 0; at < parsed.size();) {
    const unsigned char lead = static_cast<unsigned char>(parsed[at]);
    const size_t length = std::min(SequenceLength(lead), parsed.size() - at);
    if (length == 2 && !escaped) {
      const char32_t c = (char32_t{lead} & 0x1F) << 6 | (static_cast<unsigned char>(parsed[at + 1]) & 0x3F);
      if (c == kMarker) {
        escaped = true;
        at += 2;
        continue;
      }
      if (c >= kRawFirst) {
        bytes += static_cast<char>(c - kMarker);
        at += 2;
        continue;
      }
    }
    bytes.append(parsed, at, length);
    escaped = false;
    at += length;
  }
  return bytes;
}

bool SameName(const std::string& name, std::string_view wanted) {
  if (name.size() != wanted.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != wanted[i]) return false;
  }
  return true;
}

// Collects the root object's first "code" and "url". Every event keeps the depth; the parser itself
// needs no recursion, so deep nesting costs nothing but the parser's own stack of states.
class ReplyHandler : public nlohmann::json_sax<nlohmann::json> {
 public:
  explicit ReplyHandler(LoginReply& reply) : reply_(reply) {}

  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t value) override {
    if (Member() == Wanted::Code) reply_.code = value;
    return true;
  }
  bool number_unsigned(number_unsigned_t value) override {
    if (Member() == Wanted::Code &&
        value <= static_cast<std::uint64_t>(std::numeric_limits<long long>::max()))
      reply_.code = static_cast<long long>(value);
    return true;
  }
  bool number_float(number_float_t value, const string_t&) override {
    if (Member() == Wanted::Code) {
      const double truncated = std::trunc(value);
      // 2^63 is exact as a double; every double below it and from -2^63 up fits.
      if (truncated >= -9223372036854775808.0 && truncated < 9223372036854775808.0)
        reply_.code = static_cast<long long>(truncated);
    }
    return true;
  }
  bool string(string_t& value) override {
    if (Member() == Wanted::Url) reply_.url = ToReplyBytes(value);
    return true;
  }
  bool binary(binary_t&) override { return Value(); }

  bool start_object(std::size_t) override {
    Value();
    ++depth_;
    return true;
  }
  bool key(string_t& name) override {
    pending_ = Wanted::None;
    if (depth_ != 1) return true;
    if (SameName(name, "code") && !seenCode_) {
      seenCode_ = true;
      pending_ = Wanted::Code;
    } else if (SameName(name, "url") && !seenUrl_) {
      seenUrl_ = true;
      pending_ = Wanted::Url;
    }
    return true;
  }
  bool end_object() override {
    --depth_;
    return true;
  }
  bool start_array(std::size_t) override {
    Value();
    ++depth_;
    return true;
  }
  bool end_array() override {
    --depth_;
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  enum class Wanted { None, Code, Url };

  // What the value now arriving is for: a member's name is used up by its value.
  Wanted Member() { return std::exchange(pending_, Wanted::None); }
  // A value that counts for no member, such as a "code" that is not a number.
  bool Value() {
    Member();
    return true;
  }

  LoginReply& reply_;
  long depth_ = 0;
  Wanted pending_ = Wanted::None;
  bool seenCode_ = false;
  bool seenUrl_ = false;
};

}  // namespace

LoginReply ReadLoginReply(std::string_view narrowText) {
  // A byte-order mark needs no check of its own: its bytes are mapped like any others and are then
  // no JSON. Neither does a root that is no object: only an object's members are read.
  const std::string text = ToParserText(narrowText);
  LoginReply reply;
  ReplyHandler handler(reply);
  // Not strict: the parse ends with the root value, and what follows it is never parsed.
  const bool complete = nlohmann::json::sax_parse(text.begin(), text.end(), &handler,
                                                  nlohmann::json::input_format_t::json, false);
  return complete ? reply : LoginReply();
}

}  // namespace sljy::core
