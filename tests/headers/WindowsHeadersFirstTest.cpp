// <windows.h> first, then every public header.

#include <windows.h>

#include "EveryPublicHeader.h"

#include "SystemTypesCheck.h"

TEST(WindowsHeadersFirst, ThePlatformUsesTheSystemsTypes) { CheckSystemTypes(); }
