// A program of another project that uses the module through its headers
// and library alone, however it was found: as a subproject's target, or
// through the flags that pkg-config gives for an install.

#include "QORBrenframeVersion.h"
#include "QORI2DLAxisAccess.h"
#include "QORNewDimActivation.h"

#include <cstdio>
#include <cstring>

int main() {
  if (std::strcmp(QORI2DLAxisAccess::ClassName(), "QORI2DLAxisAccess") != 0) {
    std::fputs("unexpected class name\n", stderr);
    return 1;
  }
  QORNewDimActivation::ActivateNewDim();
  if (QORNewDimActivation::IsNewDimActivated() != 1) {
    std::fputs("the switch did not turn on\n", stderr);
    return 1;
  }
  static_assert(BRENFRAME_VERSION == BRENFRAME_VERSION_MAJOR * 10000 +
                                         BRENFRAME_VERSION_MINOR * 100 + BRENFRAME_VERSION_PATCH,
                "one number of the three");
  std::printf("consumer: Brenframe %d.%d.%d (%d)\n", BRENFRAME_VERSION_MAJOR,
              BRENFRAME_VERSION_MINOR, BRENFRAME_VERSION_PATCH, BRENFRAME_VERSION);
  std::puts("consumer: QORI2DLAxisAccess and the switches answer");
  return 0;
}
