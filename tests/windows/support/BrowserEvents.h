// The browser control's event connections as a test reaches them: the sink the wrapper advised, found
// through the control's own connection point, to send it events as the control would.
#pragma once

#include <windows.h>
#include <ocidl.h>

#include "windows/platform/ComPtr.h"

namespace sljy::win::test_support {

bool RunningUnderWine();

// A connection from IEnumConnections::Next. Wine's enumerator hands out its sinks without adding the
// reference the caller is to release.
platform::ComPtr<IUnknown> TakeConnection(const CONNECTDATA& data);

// The first event sink advised on the control; null when there is none.
platform::ComPtr<IDispatch> AdvisedSink(IDispatch* control);

// How many sinks are advised on the control; -1 when it has no events to ask.
int ConnectionCount(IDispatch* control);

}  // namespace sljy::win::test_support
