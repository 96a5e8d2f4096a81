#ifndef LoadServicesModel_h
#define LoadServicesModel_h

// What a planned service call must do, worked out from the plan alone by a
// small model of the three lookups, written apart from the services' code.

#include "LoadServicesCases.h"
#include "LoadServicesPlan.h"
#include "QORResult.h"

#include <string>

struct Expectation {
  // The call raises QORNullHandleError instead of returning.
  bool nullHandleError = false;
  HRESULT result = S_OK;
  std::string reports;  // the whole lines, in order; empty for none
  Out out = Out::Untouched;
  int outComponent = kNone;  // the component handed out when `out` is Out::Expected
};

// The outcome of the plan's call when no fault fires, or when the fault
// makes a QueryInterface fail: the model numbers the interface casts the way
// the lookups make them, so it knows which one comes back empty. Faults of
// other kinds are left out; the fuzzer checks those by their own rules.
Expectation ExpectedOutcome(const Plan& plan);

#endif
