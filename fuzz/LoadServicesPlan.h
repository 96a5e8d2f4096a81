#ifndef LoadServicesPlan_h
#define LoadServicesPlan_h

// A document and one service call, decoded from a fuzzer's input: what the
// load-services fuzzer builds, and what its reference model reads. The plan
// is plain data, so that the model never asks the platform objects.

#include "LoadServicesCases.h"
#include "QORDocumentDescription.h"
#include "QORLayoutServiceCall.h"
#include "QORPlatformTesting.h"
#include "QORResult.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct PlannedFault {
  bool armed = false;
  QORTesting::Operation operation = QORTesting::Operation::QueryInterface;
  long nth = 1;
  QORTesting::FaultKind kind = QORTesting::FaultKind::Raise;
};

struct Plan {
  QORDocumentDescription document;
  QORLayoutServiceCall call = kCompoundLookup;
  int argument = kNone;
  PlannedFault fault;
};

// Decodes `size` bytes; bytes past the end count as zero, so every input is
// a plan. In order:
//  - the number of components, 1 + byte % 8;
//  - two bytes per component: the first gives the kind (byte % 4: 0 and 1 a
//    container, 2 a feature, 3 an object), the class ((byte / 4) % 4 of
//    QORCompoundCont, QORPrtCont, QOR2DLCont, QORSketchCont) and, for a
//    container, bit 4 no QORIAscendant, bit 5 no QORIPersistStorage, bit 6
//    clip source; the second the load state (byte % 8 of S_OK, S_FALSE, 2,
//    INT_MAX, E_FAIL, E_UNEXPECTED, -1, INT_MIN) and the number of members
//    ((byte / 8) % 5);
//  - per container, in order, one byte per member and one for the parent;
//    per feature one for the owner: byte % (count + 1), count meaning null;
//  - the call (byte % 5: the compound lookup and the context lookup each
//    with and without out-parameter, then the load state) and its argument, which
//    for the compound lookup is null unless it names a container;
//  - the fault: an odd byte arms one, on operation (byte / 2) % 11 of
//    kServiceOperations; the next byte gives the call, 1 + byte % 32, and
//    bit 7 makes it FaultKind::Fail rather than Raise.
Plan DecodePlan(const std::uint8_t* data, std::size_t size);

// The plan in words, for the report of a finding.
std::string Describe(const Plan& plan);

#endif
