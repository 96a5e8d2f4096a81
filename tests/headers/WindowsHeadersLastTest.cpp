// Every public header first, then <windows.h>.

#include "EveryPublicHeader.h"

#include <windows.h>

#include "SystemTypesCheck.h"

TEST(WindowsHeadersLast, ThePlatformUsesTheSystemsTypes) { CheckSystemTypes(); }
