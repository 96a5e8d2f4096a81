// Uses the module as a parent project's code would: through its headers and
// the targets that add_subdirectory brings.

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
  return QORNewDimActivation::IsNewDimActivated() == 1 ? 0 : 1;
}
