// The registry functions against Wine's real registry, in a key of the tests' own.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "windows/platform/Registry.h"

namespace sljy::win {

namespace reg = platform::reg;

namespace {

constexpr wchar_t kTestKey[] = L"Software\\SljyRegistryTest";

class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kTestKey);
    key_ = reg::CreateKey(HKEY_CURRENT_USER, kTestKey);
    ASSERT_TRUE(key_);
  }
  void TearDown() override {
    key_.reset();
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kTestKey);
  }

  void Plant(const wchar_t* name, DWORD type, const void* data, size_t bytes) {
    ASSERT_EQ(::RegSetValueExW(key_.get(), name, 0, type, static_cast<const BYTE*>(data),
                               static_cast<DWORD>(bytes)),
              ERROR_SUCCESS);
  }

  platform::UniqueRegKey key_;
};

}  // namespace

TEST_F(Registry, ADwordIsReadOnlyFromFourBytesOfItsOwnType) {
  struct Case {
    const char* what;
    DWORD type;
    std::vector<BYTE> data;
    std::optional<DWORD> read;
  };
  const Case cases[] = {
      {"a number", REG_DWORD, {0x10, 0x27, 0, 0}, 10000},
      {"four bytes of binary", REG_BINARY, {0x10, 0x27, 0, 0}, std::nullopt},
      {"a 64-bit number", REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0}, std::nullopt},
      {"a number cut short", REG_DWORD, {1, 0}, std::nullopt},
      {"big-endian", REG_DWORD_BIG_ENDIAN, {0, 0, 0, 1}, std::nullopt},
      {"text", REG_SZ, {'1', 0, 0, 0}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Plant(L"value", c.type, c.data.data(), c.data.size());
    EXPECT_TRUE(reg::ValueExists(key_.get(), L"value"));
    EXPECT_EQ(reg::TryGetDword(key_.get(), L"value"), c.read);
  }
  EXPECT_EQ(reg::TryGetDword(key_.get(), L"missing"), std::nullopt);
  EXPECT_FALSE(reg::ValueExists(key_.get(), L"missing"));
}

TEST_F(Registry, TextIsReadUpToItsFirstZeroAndOnlyFromTextTypes) {
  const auto bytes = [](const std::wstring& text) { return text.size() * sizeof(wchar_t); };
  const std::wstring withZero(L"before\0after", 12);
  Plant(L"zero", REG_SZ, withZero.data(), bytes(withZero) + sizeof(wchar_t));
  EXPECT_EQ(reg::TryGetString(key_.get(), L"zero"), L"before");

  const std::wstring unterminated = L"no closing zero";
  Plant(L"unterminated", REG_SZ, unterminated.data(), bytes(unterminated));
  EXPECT_EQ(reg::TryGetString(key_.get(), L"unterminated"), unterminated);

  const std::wstring expandable = L"%SystemRoot%\\x";
  Plant(L"expandable", REG_EXPAND_SZ, expandable.c_str(), bytes(expandable) + sizeof(wchar_t));
  EXPECT_EQ(reg::TryGetString(key_.get(), L"expandable"), expandable) << "not expanded";

  const DWORD number = 7;
  Plant(L"number", REG_DWORD, &number, sizeof number);
  EXPECT_EQ(reg::TryGetString(key_.get(), L"number"), std::nullopt);

  // Outside input: a value too large to be ours is not read at all.
  const std::wstring huge(40 * 1024, L'x');
  Plant(L"huge", REG_SZ, huge.c_str(), bytes(huge) + sizeof(wchar_t));
  EXPECT_EQ(reg::TryGetString(key_.get(), L"huge"), std::nullopt);
  EXPECT_EQ(reg::TryGetString(key_.get(), L"missing"), std::nullopt);
}

TEST_F(Registry, WrittenValuesReadBackAsTheirTypesStoreThem) {
  const std::wstring text = L"\"C:\\My Games\\sljy.exe\"";
  ASSERT_EQ(reg::SetString(key_.get(), L"Command", text), ERROR_SUCCESS);
  wchar_t data[256] = {};
  DWORD size = sizeof data;
  DWORD type = 0;
  ASSERT_EQ(::RegGetValueW(key_.get(), nullptr, L"Command", RRF_RT_ANY, &type, data, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(size, (text.size() + 1) * sizeof(wchar_t)) << "with its closing zero";
  EXPECT_EQ(std::wstring(data), text);

  ASSERT_EQ(reg::SetDword(key_.get(), L"Number", 0xFFFFFFFF), ERROR_SUCCESS);
  EXPECT_EQ(reg::TryGetDword(key_.get(), L"Number"), 0xFFFFFFFFu);

  // Empty strings cannot be stored in the list: they would end it early.
  ASSERT_EQ(reg::SetMultiString(key_.get(), L"List", {L"a.exe", L"", L"b c.exe"}), ERROR_SUCCESS);
  EXPECT_EQ(reg::TryGetMultiString(key_.get(), L"List"), (std::vector<std::wstring>{L"a.exe", L"b c.exe"}));
  EXPECT_EQ(reg::TryGetMultiString(key_.get(), L"Command"), std::nullopt) << "another type";
}

TEST_F(Registry, AKeyOpenedToReadTakesNoWrite) {
  const platform::UniqueRegKey reader = reg::OpenKey(HKEY_CURRENT_USER, kTestKey, reg::Access::Read);
  ASSERT_TRUE(reader);
  EXPECT_NE(reg::SetString(reader.get(), L"Command", L"other"), ERROR_SUCCESS);
  EXPECT_NE(reg::SetDword(reader.get(), L"Number", 1), ERROR_SUCCESS);
  EXPECT_FALSE(reg::ValueExists(key_.get(), L"Command"));
}

TEST_F(Registry, KeysAreMadeWithEveryLevelAndOnlyOpenedWhereThere) {
  const std::wstring deep = std::wstring(kTestKey) + L"\\one\\two";
  LSTATUS status = ERROR_SUCCESS;
  EXPECT_FALSE(reg::OpenKey(HKEY_CURRENT_USER, deep.c_str(), reg::Access::Read, &status));
  EXPECT_EQ(status, ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(reg::OpenKey(HKEY_CURRENT_USER, deep.c_str())) << "opening made nothing";
  EXPECT_TRUE(reg::CreateKey(HKEY_CURRENT_USER, deep.c_str(), reg::Access::ReadWrite, &status));
  EXPECT_EQ(status, ERROR_SUCCESS);
  EXPECT_TRUE(reg::OpenKey(key_.get(), L"one\\two")) << "relative to an open key";
}

TEST_F(Registry, DeletingWhatIsNotThereCountsAsDone) {
  ASSERT_EQ(reg::SetDword(key_.get(), L"Number", 1), ERROR_SUCCESS);
  EXPECT_TRUE(reg::DeleteValue(key_.get(), L"Number"));
  EXPECT_FALSE(reg::ValueExists(key_.get(), L"Number"));
  EXPECT_TRUE(reg::DeleteValue(key_.get(), L"Number")) << "gone already";

  const std::wstring tree = std::wstring(kTestKey) + L"\\tree";
  platform::UniqueRegKey leaf = reg::CreateKey(HKEY_CURRENT_USER, (tree + L"\\below\\leaf").c_str());
  ASSERT_TRUE(leaf);
  ASSERT_EQ(reg::SetString(leaf.get(), L"x", L"y"), ERROR_SUCCESS);
  leaf.reset();
  EXPECT_TRUE(reg::DeleteTree(HKEY_CURRENT_USER, tree.c_str()));
  EXPECT_FALSE(reg::OpenKey(HKEY_CURRENT_USER, tree.c_str())) << "the key itself with everything below";
  EXPECT_TRUE(reg::DeleteTree(HKEY_CURRENT_USER, tree.c_str())) << "gone already";
}

}  // namespace sljy::win
