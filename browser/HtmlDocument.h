// Late-bound access to the browser's document objects. The document interfaces the windows use
// are dual, so their properties are read and written through IDispatch by name: the same calls
// serve the real document and the small stand-ins the tests give.
#pragma once

#include <oaidl.h>

#include <optional>
#include <string>

#include "platform/ComPtr.h"

namespace browser {

// The object's face for the given dual interface, held as IDispatch; null when it has none.
platform::ComPtr<IDispatch> QueryDual(IUnknown* object, REFIID iid);

// A property that holds an object; null when it cannot be read or holds none.
platform::ComPtr<IDispatch> GetObjectProperty(IDispatch* object, const wchar_t* name);

// A property that holds text; nothing when it cannot be read or is null.
std::optional<std::wstring> GetTextProperty(IDispatch* object, const wchar_t* name);

HRESULT PutProperty(IDispatch* object, const wchar_t* name, const VARIANT& value);

}  // namespace browser
