/*
 * Checks which key presses are handed to the web page's accelerators. The decision takes the key
 * code, the message's lParam and the state of Ctrl, and looks the code up in two lists, one of
 * which counts for extended keys alone.
 */
#include <gtest/gtest.h>

#include "core/KeyRouting.h"

using namespace sljy::core;

TEST(KeyRouting, OnlyDialogKeysCtrlAndExtendedArrowsGoToThePage) {
  // Bit 24 of a key message's lParam marks an extended key; the low 1 is the repeat count. The
  // arrow block and the keypad send the same code, 0x25 for Left, so this bit alone tells them
  // apart.
  constexpr std::intptr_t kExtended = 0x01000001;
  constexpr std::intptr_t kPlain = 0x00000001;
  struct Case {
    const char* what;
    std::uintptr_t key;
    std::intptr_t lParam;
    bool ctrl;
    bool expected;
  };
  const Case cases[] = {
      {"Tab", 0x09, kPlain, false, true},
      {"Enter", 0x0D, kPlain, false, true},
      {"Backspace", 0x08, kPlain, false, true},
      {"Ctrl+C", 'C', kPlain, true, true},
      {"Left from the arrow block", 0x25, kExtended, false, true},
      {"Left from the keypad, Num Lock off", 0x25, kPlain, false, false},
      {"Delete from its own block", 0x2E, kExtended, false, true},
      {"Down from the arrow block", 0x28, kExtended, false, true},
      {"an ordinary letter", 'A', kPlain, false, false},
      {"an ordinary letter with the extended bit", 'A', kExtended, false, false},
      {"Escape", 0x1B, kPlain, false, false},
      {"F5", 0x74, kPlain, false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GoesToPageAccelerators(c.key, c.lParam, c.ctrl), c.expected) << c.what;
}

TEST(KeyRouting, ListsHoldTheirCodesInOrder) {
  EXPECT_EQ(DialogKeys, (std::vector<std::int32_t>{0x09, 0x0D, 0x08}));
  EXPECT_EQ(ExtendedKeys, (std::vector<std::int32_t>{0x2E, 0x25, 0x27, 0x26, 0x28}));
  EXPECT_TRUE(KeyListContains(0x08, DialogKeys));
  EXPECT_FALSE(KeyListContains(0x2E, DialogKeys));
  // An empty list holds nothing, not even code 0.
  EXPECT_FALSE(KeyListContains(0, {}));
}
