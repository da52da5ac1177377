/*
 * Walks a control's DIID_DWebBrowserEvents2 connection point to reach or count the sinks advised
 * on it. Both lookups get a fresh enumerator from Connections and pass what they fetch through
 * TakeConnection, which settles who owns the sink's reference.
 */
#include "support/BrowserEvents.h"

#include <exdisp.h>

namespace sljy::win::test_support {

using platform::ComPtr;

namespace {

// Null when the control has no connection point container, no such events or no enumerator, so
// callers check one pointer.
ComPtr<IEnumConnections> Connections(IDispatch* control) {
  const auto points = ComPtr<IDispatch>::Copy(control).query<IConnectionPointContainer>();
  ComPtr<IConnectionPoint> point;
  ComPtr<IEnumConnections> connections;
  if (!points || FAILED(points->FindConnectionPoint(DIID_DWebBrowserEvents2, point.put())) ||
      FAILED(point->EnumConnections(connections.put())))
    return nullptr;
  return connections;
}

}  // namespace

bool RunningUnderWine() {
  return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

ComPtr<IUnknown> TakeConnection(const CONNECTDATA& data) {
  static const bool wine = RunningUnderWine();
  // Copy adds the reference that the returned pointer will release; Attach takes over the one the
  // enumerator added.
  return wine ? ComPtr<IUnknown>::Copy(data.pUnk) : ComPtr<IUnknown>::Attach(data.pUnk);
}

ComPtr<IDispatch> AdvisedSink(IDispatch* control) {
  const auto connections = Connections(control);
  CONNECTDATA data{};
  ULONG fetched = 0;
  if (!connections || connections->Next(1, &data, &fetched) != S_OK) return nullptr;
  return TakeConnection(data).query<IDispatch>();
}

int ConnectionCount(IDispatch* control) {
  const auto connections = Connections(control);
  if (!connections) return -1;
  int count = 0;
  CONNECTDATA data{};
  ULONG fetched = 0;
  while (connections->Next(1, &data, &fetched) == S_OK) {
    // Dropping the result at once gives its reference back, so counting keeps no sink alive.
    TakeConnection(data);
    ++count;
  }
  return count;
}

}  // namespace sljy::win::test_support
