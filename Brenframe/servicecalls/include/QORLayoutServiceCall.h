#ifndef QORLayoutServiceCall_h
#define QORLayoutServiceCall_h

// One call of a layout service as the tests, the fuzzers and the inspection
// tool describe it: which service, and whether an out-parameter is passed.
// The argument is the caller's: a component of its document.

#include "QOR2DLLoadServices.h"
#include "QORBaseUnknown.h"
#include "QORIContainer.h"
#include "QORResult.h"

#include <string>

enum class QORLayoutService {
  CompoundLookup,  // Get2DLAppliContFromCompound(compound, out)
  ContextLookup,   // Get2DLContFromApplicativeContext(context, out)
  LoadState,       // Is2DLContLoaded(context), which takes no out-parameter
};

struct QORLayoutServiceCall {
  QORLayoutService service;
  bool passOut;  // &out rather than nullptr; false for LoadState
};

inline constexpr QORLayoutServiceCall kCompoundLookup{QORLayoutService::CompoundLookup, true};
inline constexpr QORLayoutServiceCall kCompoundLookupWithoutOut{QORLayoutService::CompoundLookup,
                                                                false};
inline constexpr QORLayoutServiceCall kContextLookup{QORLayoutService::ContextLookup, true};
inline constexpr QORLayoutServiceCall kContextLookupWithoutOut{QORLayoutService::ContextLookup,
                                                               false};
inline constexpr QORLayoutServiceCall kLoadStateQuery{QORLayoutService::LoadState, false};

// The three services, wherever they come from: linked (QORLinkedLayoutServices)
// or found in a module loaded at run time.
struct QORLayoutServices {
  decltype(&QOR2DLLoadServices::Get2DLAppliContFromCompound) compoundLookup;
  decltype(&QOR2DLLoadServices::Get2DLContFromApplicativeContext) contextLookup;
  decltype(&QOR2DLLoadServices::Is2DLContLoaded) loadState;
};

// The services of the module that the program links; only a program that
// does link it may call this.
inline QORLayoutServices QORLinkedLayoutServices() {
  return {&QOR2DLLoadServices::Get2DLAppliContFromCompound,
          &QOR2DLLoadServices::Get2DLContFromApplicativeContext,
          &QOR2DLLoadServices::Is2DLContLoaded};
}

// What a caller puts in the out-parameter before a call, to tell a service
// that leaves it alone from one that sets it to null: an address that is
// never dereferenced.
QORIContainer* QORUnsetContainer();

// Makes `call` on `argument`, passing `out` where the call passes an
// out-parameter. The compound lookup gets `argument` as a QORIContainer,
// null when it is none.
HRESULT QORCallLayoutService(const QORLayoutServices& services, QORLayoutServiceCall call,
                             QORBaseUnknown* argument, QORIContainer** out);

// "Get2DLAppliContFromCompound", "Get2DLContFromApplicativeContext" or
// "Is2DLContLoaded".
const char* QORLayoutServiceName(QORLayoutService service);

// The call as source text, with `argument` for its first argument:
// "Get2DLAppliContFromCompound(compound, &out)", "Is2DLContLoaded(feature)".
std::string QORLayoutServiceCallText(QORLayoutServiceCall call, const std::string& argument);

#endif
