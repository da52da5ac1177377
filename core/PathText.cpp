/*
 * Cuts and joins path text without touching the disk. The folder and the name share the one cut
 * FolderEnd finds, so put together they give back the input.
 */
#include "core/PathText.h"

namespace sljy::core {
namespace {

std::wstring_view::size_type FolderEnd(std::wstring_view path) {
  const auto last = path.find_last_of(L"\\:");
  return last == std::wstring_view::npos ? 0 : last + 1;
}

}  // namespace

std::wstring ExtractFilePath(std::wstring_view path) { return std::wstring(path.substr(0, FolderEnd(path))); }

std::wstring ExtractFileName(std::wstring_view path) { return std::wstring(path.substr(FolderEnd(path))); }

std::wstring ExtractFileBaseName(std::wstring_view path) {
  std::wstring name = ExtractFileName(path);
  // "a.tar.gz" gives "a.tar"; ".profile" gives empty text, its only dot being the first character.
  if (const auto dot = name.rfind(L'.'); dot != std::wstring::npos) name.resize(dot);
  return name;
}

std::wstring JoinPath(std::wstring_view folder, std::wstring_view name) {
  std::wstring result(folder);
  if (!result.empty() && result.back() != L'\\') result += L'\\';
  result += name;
  return result;
}

}  // namespace sljy::core
