// Links in place of folders, as a player who moved a folder elsewhere might leave them. Wine cannot
// make junctions, and a program under it cannot make symbolic links itself: these are symbolic links
// made on the Linux side, which Wine shows its programs as reparse points.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace sljy::win::test_support {

// The link `name` in `folder`, pointing at the folder `target`.
testing::AssertionResult MakeFolderLink(const std::wstring& target, const std::wstring& folder,
                                        const std::wstring& name);

// Takes the link away, not what it points to; a link already gone is no failure.
testing::AssertionResult RemoveFolderLink(const std::wstring& folder, const std::wstring& name);

// Links made by a test, taken away however it ends: the profile's removal would not take them.
class FolderLinks {
 public:
  FolderLinks() = default;
  FolderLinks(const FolderLinks&) = delete;
  FolderLinks& operator=(const FolderLinks&) = delete;
  ~FolderLinks();
  testing::AssertionResult Make(const std::wstring& target, const std::wstring& folder,
                                const std::wstring& name);
  testing::AssertionResult RemoveAll();

 private:
  std::vector<std::pair<std::wstring, std::wstring>> made_;
};

}  // namespace sljy::win::test_support
