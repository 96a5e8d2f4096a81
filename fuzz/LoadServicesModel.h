#ifndef LoadServicesModel_h
#define LoadServicesModel_h

// What a planned service call must do, worked out from the plan alone by a
// small model of the three lookups, written apart from the services' code.

#include "LoadServicesCases.h"
#include "LoadServicesPlan.h"
#include "QORResult.h"

#include <string>
#include <vector>

struct Expectation {
  // The call raises QORNullHandleError instead of returning.
  bool nullHandleError = false;
  HRESULT result = S_OK;
  std::string reports;  // the whole lines, in order; empty for none
  Out out = Out::Untouched;
  int outComponent = kNone;  // the component handed out when `out` is Out::Expected
  // Every platform call the services make, releases included, in order, a
  // line each as CallLine writes it; up to the raise, with what is given
  // back on the way out after it, when the call raises QORNullHandleError.
  std::vector<std::string> calls;
};

// The outcome of the plan's call when no fault fires, or when the fault
// makes a QueryInterface fail: the model numbers the interface casts the way
// the lookups make them, so it knows which one comes back empty. Faults of
// other kinds are left out; the fuzzer checks those by their own rules.
// The calls are those of the services' steps on this platform: a cast is a
// QueryInterface of the interface's identifier, and an AddRef when it
// answers; a handle gives its reference back with a Release; the listing
// looks its interface up and casts each member.
Expectation ExpectedOutcome(const Plan& plan);

#endif
