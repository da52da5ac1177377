// The uninstaller's command line: "/uninstall" from the list of installed programs, and the one the
// installed copy gives the temporary copy that finishes its removal.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace sljy::win::app {

struct UninstallRequest {
  // Set in the temporary copy that finishes a removal started by the installed copy: the first
  // process, whose file can only go once it has ended. The question has been asked already.
  HANDLE waitFor = nullptr;
};

// "/uninstall" or "-uninstall" among the arguments, in any case; nothing otherwise.
std::optional<UninstallRequest> UninstallRequestFromCommandLine();

// The command line that starts `copy` to finish the removal once the process behind `firstProcess`
// (a handle the copy inherits) has ended.
std::wstring FinishingCopyCommandLine(const std::wstring& copy, HANDLE firstProcess);

}  // namespace sljy::win::app
