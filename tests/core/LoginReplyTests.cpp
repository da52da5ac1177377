/*
 * Checks how the service's reply is read into an optional code and an optional url. Each test
 * lists reply texts with the two expected values and passes them to Check, which calls
 * ReadLoginReply once per text. A member of the wrong type is simply absent, while a syntax error
 * in the root object discards both members. The later tests cover nesting depth and bytes that are
 * not UTF-8.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/LoginReply.h"

namespace sljy::core {

using core::LoginReply;
using core::ReadLoginReply;
using namespace std::string_literals;

namespace {

// In the tables {} means the member is absent, while "" is a url that is present and empty.
struct Case {
  std::string text;
  std::optional<long long> code;
  std::optional<std::string> url;
};

void Check(const Case& c) {
  // PrintToString escapes the text, since some replies hold control characters or bytes that are
  // not valid UTF-8.
  SCOPED_TRACE(testing::PrintToString(c.text));
  const LoginReply reply = ReadLoginReply(c.text);
  EXPECT_EQ(reply.code, c.code);
  EXPECT_EQ(reply.url, c.url);
}

}  // namespace

TEST(LoginReply, CodeIsANumberTruncatedTowardZero) {
  // The range is uneven: 2^63 is one too large for long long, but -2^63 fits. It is written as
  // -9223372036854775807LL - 1 because the literal 9223372036854775808 does not fit the type
  // before the minus is applied.
  const Case cases[] = {
      {R"({"code":1,"url":"http://g.example/play?t=1"})", 1, "http://g.example/play?t=1"},
      {R"({"code":1.5})", 1, {}},
      {R"({"code":1.9})", 1, {}},
      {R"({"code":-1.5})", -1, {}},
      {R"({"code":-0.5})", 0, {}},
      {R"({"code":2e0})", 2, {}},
      {R"({"code":0})", 0, {}},
      {R"({"code":-7})", -7, {}},
      {R"({"code":9223372036854775807})", 9223372036854775807LL, {}},
      {R"({"code":-9223372036854775808})", -9223372036854775807LL - 1, {}},
      // Beyond long long: the member counts as absent, the rest of the reply still reads.
      {R"({"code":9223372036854775808,"url":"u"})", {}, "u"},
      {R"({"code":1e19,"url":"u"})", {}, "u"},
      {R"({"code":9223372036854775808.0})", {}, {}},  // 2^63 exactly
      {R"({"code":-9223372036854775808.0})", -9223372036854775807LL - 1, {}},
      {R"({"code":-1e19})", {}, {}},
      // Beyond double the text is not valid JSON.
      {R"({"code":1e400,"url":"u"})", {}, {}},
      {R"({"code":"1"})", {}, {}},
      {R"({"code":true})", {}, {}},
      {R"({"code":null})", {}, {}},
      {R"({"code":[1]})", {}, {}},
      {R"({"code":{"code":1}})", {}, {}},
  };
  for (const Case& c : cases) Check(c);
}

TEST(LoginReply, UrlIsAStringWithItsEscapesDecoded) {
  // The zero character needs the s suffix on the expected text: as a plain C string "a\0b" would
  // end after the a.
  const Case cases[] = {
      {R"({"url":"a\/b\"c\\d\n\t"})", {}, "a/b\"c\\d\n\t"},
      {R"({"url":""})", {}, ""},
      {R"({"url":"\u00e9\u970a"})", {}, "\xC3\xA9\xE9\x9C\x8A"},
      {R"({"url":"\ud83d\ude00"})", {}, "\xF0\x9F\x98\x80"},
      {R"({"url":"a\u0000b"})", {}, "a\0b"s},
      {R"({"url":1})", {}, {}},
      {R"({"url":null})", {}, {}},
      {R"({"url":["x"]})", {}, {}},
      {R"({"url":{"url":"x"}})", {}, {}},
  };
  for (const Case& c : cases) Check(c);
}

TEST(LoginReply, RootMembersMatchWithoutCaseAndTheFirstOneDecides) {
  const Case cases[] = {
      {R"({"CODE":1,"Url":"x"})", 1, "x"},
      {R"({"cOdE":1,"uRL":"x"})", 1, "x"},
      {R"({"code":1,"code":2,"url":"x","URL":"y"})", 1, "x"},
      {R"({"code":"1","code":1})", {}, {}},  // the first one decides whatever its type
      {R"({"url":5,"url":"x"})", {}, {}},
      {R"({"Code":3,"code":4})", 3, {}},
      {R"({"\u0063ode":5})", 5, {}},
      {R"({"codes":1,"ur":"x","code ":2})", {}, {}},
      // Members of nested objects and arrays do not count, also before the root's own.
      {R"({"data":{"code":1,"url":"x"},"list":[{"code":2}]})", {}, {}},
      {R"({"data":{"code":1,"url":"x"},"code":3,"url":"y"})", 3, "y"},
      {R"({"a":[{"url":"x"},[]],"url":"y","b":{"c":{"code":1}}})", {}, "y"},
  };
  for (const Case& c : cases) Check(c);
}

TEST(LoginReply, OnlyAnObjectAfterControlBytesIsRead) {
  std::string allControls;
  // Bytes 1 to 32, so the space is included and zero is left out.
  for (char byte = 1; byte <= 32; ++byte) allControls += byte;
  // One text is split into two literals after \x1f because a hex escape takes every hex digit that
  // follows, and the 1 would become part of it.
  const Case cases[] = {
      {" \t\r\n{\"code\":1}", 1, {}},
      {allControls + "{\"code\":1}", 1, {}},
      {"{\x01\"code\"\x0b:\x1f"
       "1\x0c}",
       1,
       {}},                                  // between tokens too
      {"\xEF\xBB\xBF{\"code\":1}", {}, {}},  // a UTF-8 byte-order mark
      {" \xEF\xBB\xBF{\"code\":1}", {}, {}},
      {"\x7F{\"code\":1}", {}, {}},
      {R"([{"code":1}])", {}, {}},
      {R"("code")", {}, {}},
      {"1", {}, {}},
      {"null", {}, {}},
      {"", {}, {}},
      {"   ", {}, {}},
      {"{}", {}, {}},
  };
  for (const Case& c : cases) Check(c);
}

TEST(LoginReply, TextAfterTheRootObjectIsIgnored) {
  // Reading stops at the brace that closes the root, so even bytes that could not be JSON do no
  // harm behind it.
  const Case cases[] = {
      {R"({"code":1,"url":"x"} garbage)", 1, "x"},
      {R"({"code":1,"url":"x"}{"code":2})", 1, "x"},
      {R"({"code":1,"url":"x"}})", 1, "x"},
      {"{\"code\":1}\xFF\xFE\"\\u", 1, {}},
      {"{\"code\":1}\n<html>", 1, {}},
  };
  for (const Case& c : cases) Check(c);
}

TEST(LoginReply, InvalidJsonReadsNothing) {
  // The object must be complete before its members count: in the first row code 1 has been read in
  // full, yet the missing brace discards it.
  const Case cases[] = {
      {R"({"code":1,"url":"x")", {}, {}},
      {R"({"code":1,"url":"x",})", {}, {}},
      {R"({"code":1 "url":"x"})", {}, {}},
      {R"({code:1})", {}, {}},
      {R"({'code':1})", {}, {}},
      {R"({"code":01})", {}, {}},
      {R"({"code":1,/*c*/"url":"x"})", {}, {}},
      {R"({"code":1,"url":"\x"})", {}, {}},
      {R"({"code":1,"url":"\ud83d"})", {}, {}},
      {"{\"code\":1,\"url\":\"a\tb\"}", {}, {}},  // raw control character in a string
      {"{\"code\":1,\"url\":\"x\"\xA0}", {}, {}},
      {"{", {}, {}},
  };
  for (const Case& c : cases) Check(c);
}

TEST(LoginReply, DeepNestingNeitherCrashesNorCounts) {
  // A parser that calls itself for each level would need 100000 stack frames here.
  const std::string depth(100000, '[');
  Check({"{\"a\":" + depth, {}, {}});
  // With the arrays closed the text is valid, so the deep value is passed over and the root's code
  // after it is still found.
  Check({"{\"a\":" + depth + std::string(100000, ']') + ",\"code\":1}", 1, {}});
  std::string objects = "{";
  // Each round opens another object as the value of code. None is closed, so nothing is read,
  // though the first code belongs to the root.
  for (int i = 0; i < 100000; ++i) objects += "\"code\":{";
  Check({objects, {}, {}});
}

TEST(LoginReply, AnsiBytesInTheUrlReadBackExactly) {
  // The counter is an int because a signed char could not hold 0x80 to 0xFF, and an unsigned one
  // would wrap at 0xFF and never end the loop.
  std::string every;
  for (int byte = 0x80; byte <= 0xFF; ++byte) every += static_cast<char>(byte);
  const Case cases[] = {
      {"{\"code\":1,\"url\":\"" + every + "\"}", 1, every},
      // Code page 950: "霜林" and a trail byte that is a backslash in ASCII.
      {"{\"url\":\"http://g.example/\xC1\xF7\xAA\x4C?n=\xA5\\\\\"}",
       {},
       "http://g.example/\xC1\xF7\xAA\x4C?n=\xA5\\"},
      // Code page 1252: "é" as one byte, next to the same character written as an escape (UTF-8).
      {"{\"url\":\"\xE9\\u00e9\"}", {}, "\xE9\xC3\xA9"},
      // Escapes for the characters that stand for raw bytes while parsing stay characters.
      {R"({"url":"\u0700\u0780\u07FF\u077f"})", {}, "\xDC\x80\xDE\x80\xDF\xBF\xDD\xBF"},
      {"{\"url\":\"\\u0780\x80\"}", {}, "\xDE\x80\x80"},
      {"{\"url\":\"\\\\u0780\"}", {}, "\\u0780"},  // an escaped backslash, then plain text
      {"{\"code\":1,\"url\":\"x\",\"\xE9\":\"\xFF\"}", 1, "x"},
  };
  for (const Case& c : cases) Check(c);
}

}  // namespace sljy::core
