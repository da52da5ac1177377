/*
 * Checks both ends of the bridge between a page's script and the program. A message counts only as
 * the token, one space and a known name in full; anything else asks for nothing. The generated
 * script must carry the same token and name the handler.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/ScriptBridge.h"

namespace sljy::core {

using core::ScriptAction;

TEST(SignedScriptAction, OnlyASignedKnownNameAsksForAnything) {
  constexpr std::string_view token = "0123abcd";
  struct Case {
    std::string_view message;
    ScriptAction action;
  };
  const Case cases[] = {
      {"0123abcd hideCloseBtn", ScriptAction::HideCloseButton},
      {"0123abcd showCloseBtn", ScriptAction::ShowCloseButton},
      {"0123abcd HideCloseBtn", ScriptAction::None},   // names match with their letter case
      {"0123abcd hideCloseBtn ", ScriptAction::None},  // and in full
      {"0123abcd somethingElse", ScriptAction::None},
      {"hideCloseBtn", ScriptAction::None},           // unsigned: another frame's post
      {"0123abce hideCloseBtn", ScriptAction::None},  // another secret
      {"0123abcdhideCloseBtn", ScriptAction::None},   // no separator
      {"0123abcd", ScriptAction::None},
      {"0123abcd ", ScriptAction::None},
      {"", ScriptAction::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.message));
    EXPECT_EQ(core::SignedScriptAction(c.message, token), c.action);
  }
}

TEST(SignedScriptAction, AnEmptyTokenSignsNothing) {
  // This message is an empty token, the space and a known name, so comparing prefixes alone would
  // accept it.
  EXPECT_EQ(core::SignedScriptAction(" hideCloseBtn", ""), ScriptAction::None);
}

TEST(BridgeScript, CarriesTheTokenAndTheHandlerName) {
  const std::string script = core::BridgeScript("feedface");
  EXPECT_NE(script.find("token = 'feedface'"), std::string::npos);
  // A placeholder left in place would mean the token was not filled in everywhere.
  EXPECT_EQ(script.find("@TOKEN@"), std::string::npos);
  EXPECT_NE(script.find(std::string("messageHandlers.") + core::kBridgeHandler), std::string::npos);
}

}  // namespace sljy::core
