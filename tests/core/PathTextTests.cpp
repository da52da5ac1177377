/*
 * Tests the helpers that split a Windows path into folder, file name and base name, and the one
 * that joins a folder and a name.
 */
#include <gtest/gtest.h>

#include "core/PathText.h"

using namespace sljy::core;

TEST(PathText, FolderAndNameSplitAtTheLastBackslashOrColon) {
  struct Case {
    const wchar_t* path;
    const wchar_t* folder;
    const wchar_t* name;
    const wchar_t* base;
  };
  // The folder keeps its separator, so folder and name put together give back the path. The base
  // name loses only what follows the name's last dot, with that dot; a dot in the folder, as in
  // a.b, does not count.
  const Case cases[] = {
      {L"C:\\users\\root\\brindle\\SLJYGame\\sljy.exe", L"C:\\users\\root\\brindle\\SLJYGame\\", L"sljy.exe",
       L"sljy"},
      {L"C:sljy-KEY.exe", L"C:", L"sljy-KEY.exe", L"sljy-KEY"},
      {L"sljy.exe", L"", L"sljy.exe", L"sljy"},
      {L"C:\\game\\", L"C:\\game\\", L"", L""},
      {L"C:\\a.b\\noext", L"C:\\a.b\\", L"noext", L"noext"},
      {L"C:\\x\\two.dots.exe", L"C:\\x\\", L"two.dots.exe", L"two.dots"},
      {L"", L"", L"", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ExtractFilePath(c.path), c.folder);
    EXPECT_EQ(ExtractFileName(c.path), c.name);
    EXPECT_EQ(ExtractFileBaseName(c.path), c.base);
  }
}

TEST(PathText, JoinPathPutsExactlyOneBackslash) {
  EXPECT_EQ(JoinPath(L"C:\\d", L"n.lnk"), L"C:\\d\\n.lnk");
  EXPECT_EQ(JoinPath(L"C:\\d\\", L"n.lnk"), L"C:\\d\\n.lnk");
  EXPECT_EQ(JoinPath(L"", L"n.lnk"), L"n.lnk");
}
