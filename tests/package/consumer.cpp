// A program of another project that uses the module through its headers
// and library alone, however it was found: as a subproject's target, or
// through the flags that pkg-config gives for an install.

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
  std::puts("consumer: QORI2DLAxisAccess and the switches answer");
  return 0;
}
