#ifndef ServiceAnchors_h
#define ServiceAnchors_h

// The layout container services' platform calls written out by hand, in a
// library built like the module and linked to the platform as it is: what
// the services would cost if the module added nothing of its own. Neither
// reports; both give back every reference they take.

#include "AnchorExport.h"
#include "QORResult.h"

class QORBaseUnknown;
class QORIContainer;
class QORModelContainer;

// The compound lookup as a hand loop over the compound's own members, with
// the calls the lookup needs and no listing: a handle on the compound, the
// clip-source test and the class lookup, then for each member the cast to
// QORIContainer, GetImpl(0), GetMetaObject and the Release of the cast. The
// last member of class "QOR2DLCont" goes to `layout` with one reference for
// the caller; S_OK when there is one, E_FAIL otherwise.
BENCH_ANCHOR_API HRESULT AnchorCompoundHandLoop(QORModelContainer& compound,
                                                QORIContainer** layout);

// Is2DLContLoaded's platform calls in its order, the listing included,
// without the module's functions, guards and report checks: S_OK or S_FALSE
// as IsLoaded says, E_FAIL or E_UNEXPECTED where the context is not in the
// usual document.
BENCH_ANCHOR_API HRESULT AnchorIs2DLContLoadedByHand(QORBaseUnknown* context);

#endif
