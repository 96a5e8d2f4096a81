// A handle cast in turn with the bare interface query it wraps.

#include "InTurn.h"
#include "QORI2DLAxisAccess.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// A component answering QORI2DLAxisAccess with itself, as another module
// would write it.
class AxisAccessComponent final : public QORI2DLAxisAccess {
public:
  AxisAccessComponent() { AnswerInterface(IID_QORI2DLAxisAccess, this); }
  HRESULT GetAxisSystem(QORBaseUnknown**) override { return E_NOTIMPL; }
  HRESULT SetAxisSystem(QORBaseUnknown*) override { return E_NOTIMPL; }
};

void HandleCastInTurn(benchmark::State& state) {
  QORBaseUnknown* const component = new AxisAccessComponent;
  MeasureInTurn(state,
                {// `_var` from a pointer: the handle takes the interface with one
                 // reference and gives it back when it goes out of scope.
                 {"Handle", Timed([component] {
                    QORI2DLAxisAccess_var handle(static_cast<IUnknown*>(component));
                    QORI2DLAxisAccess* const answer = handle;
                    if (!answer) std::abort();
                    benchmark::DoNotOptimize(answer);
                  })},
                 // What the handle does underneath: QueryInterface, then Release.
                 {"BareQueryInterfaceAndRelease", Timed([component] {
                    void* answer = nullptr;
                    if (component->QueryInterface(IID_QORI2DLAxisAccess, &answer) != S_OK)
                      std::abort();
                    benchmark::DoNotOptimize(answer);
                    static_cast<QORBaseUnknown*>(answer)->Release();
                  })}},
                2000);
  // The component must come out with only its creator's reference, or the
  // run is not a measurement of casts.
  if (component->GetRefCount() != 1) state.SkipWithError("a reference was not given back");
  component->Release();
}

BENCHMARK(HandleCastInTurn)->Name("HandleCast")->UseManualTime();

}  // namespace
