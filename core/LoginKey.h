// The login key carried in the launcher's own file name, and the login-address request built from it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sljy::core {

// The text between the first "-" and the first "." of the file name: nothing when the name holds no
// "-" at all (no request is made), otherwise the key, which may be empty. Both characters are looked
// for in the whole name, so a hyphen after the first dot, or a name without a dot, gives "".
std::optional<std::wstring> LoginKeyFromFileName(std::wstring_view fileName);

// apiPrefix followed by the key percent-encoded as UTF-8 (%XX, upper-case hex); the unreserved
// characters A-Z a-z 0-9 - . _ ~ stay as they are. The key is read as UTF-16: surrogate pairs are
// joined, and an unpaired surrogate is encoded as U+FFFD.
std::wstring LoginRequestAddress(std::wstring_view apiPrefix, std::wstring_view key);

}  // namespace sljy::core
