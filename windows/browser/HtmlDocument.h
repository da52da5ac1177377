// Late-bound access to the browser's document objects. The document interfaces the windows use
// are dual, so their properties are read and written through IDispatch by name: the same calls
// serve the real document and the small stand-ins the tests give.
#pragma once

#include <oaidl.h>

#include <optional>
#include <string>

#include "windows/platform/ComPtr.h"

namespace sljy::win::browser {

// ICustomDoc, the document's UI-handler slot; MinGW's uuid library does not carry its identifier.
inline constexpr IID kIidCustomDoc = {
    0x3050F3F0, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};

// The object's face for the given dual interface, held as IDispatch; null when it has none.
platform::ComPtr<IDispatch> QueryDual(IUnknown* object, REFIID iid);

// A property that holds an object; null when it cannot be read or holds none.
platform::ComPtr<IDispatch> GetObjectProperty(IDispatch* object, const wchar_t* name);

// A property that holds text; nothing when it cannot be read or is null.
std::optional<std::wstring> GetTextProperty(IDispatch* object, const wchar_t* name);

// A property read as true or false (a boolean, or a value that converts to one); nothing when it
// cannot be read.
std::optional<bool> GetBoolProperty(IDispatch* object, const wchar_t* name);

HRESULT PutProperty(IDispatch* object, const wchar_t* name, const VARIANT& value);

}  // namespace sljy::win::browser
