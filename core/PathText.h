// Path text helpers in the class library's manner: a path's folder part ends at its last "\" or ":".
#pragma once

#include <string>
#include <string_view>

namespace sljy::core {

// Everything up to and including the last "\" or ":"; empty when there is neither.
std::wstring ExtractFilePath(std::wstring_view path);

// Everything after the last "\" or ":"; the whole text when there is neither.
std::wstring ExtractFileName(std::wstring_view path);

// The file name without its extension (from the last "." of the name on).
std::wstring ExtractFileBaseName(std::wstring_view path);

// folder + name with exactly one "\" between them (none added when folder is empty).
std::wstring JoinPath(std::wstring_view folder, std::wstring_view name);

}  // namespace sljy::core
