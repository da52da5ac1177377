// Making a loaded game page this window's own: its UI handler, its title, its scroll bars.
#pragma once

#include <oaidl.h>

#include <memory>
#include <optional>
#include <string>

#include "windows/game/WebBrowserDispatch.h"

namespace sljy::win::game {

// Gives document a new UI handler, with an external object that acts through actions when the
// document is a page of the portal's, and turns its scroll bars off. Returns the document's title; nothing when it has none or is no HTML document.
std::optional<std::wstring> TakeOverDocument(IDispatch* document, std::weak_ptr<const ScriptActions> actions);

}  // namespace sljy::win::game
