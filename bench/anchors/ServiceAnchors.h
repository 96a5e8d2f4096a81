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

// The compound lookup's contract written out by hand: a handle on the
// compound, the clip-source test, the class lookup, a fresh member list that
// the listing fills (a reference per member), the walk by index with the
// class test, the result's cast and the Release of each entry, then the
// caller's AddRef. What the lookup must do whoever writes it; S_OK or E_FAIL
// as the lookup answers.
BENCH_ANCHOR_API HRESULT AnchorCompoundContractByHand(QORIContainer* compound,
                                                      QORIContainer** layout);

// The compound lookup as a hand loop over the compound's own members, with
// the calls the lookup needs and no listing: a handle on the compound, the
// clip-source test and the class lookup, then for each member the cast to
// QORIContainer, GetImpl(0), GetMetaObject and the Release of the cast. The
// last member of class "QOR2DLCont" goes to `layout` with one reference for
// the caller; S_OK when there is one, E_FAIL otherwise.
BENCH_ANCHOR_API HRESULT AnchorCompoundHandLoop(QORModelContainer& compound,
                                                QORIContainer** layout);

// A floor under both: each member's class asked once, no reference taken,
// no listing; the number of members of class "QOR2DLCont".
BENCH_ANCHOR_API int AnchorTouchEachMember(const QORModelContainer& compound);

// Is2DLContLoaded's platform calls in its order, the listing included,
// without the module's functions, guards and report checks: S_OK or S_FALSE
// as IsLoaded says, E_FAIL or E_UNEXPECTED where the context is not in the
// usual document.
BENCH_ANCHOR_API HRESULT AnchorIs2DLContLoadedByHand(QORBaseUnknown* context);

#endif
