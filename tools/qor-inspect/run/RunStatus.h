#ifndef RunStatus_h
#define RunStatus_h

// Which code a run exits with when several causes meet: the rule of
// ExitCodeList.h, in one place.

#include "ExitCode.h"

#include <vector>

// The code of the highest rank among `causes`, the first of them among
// equals; Success when there is none.
ExitCode RunStatus(const std::vector<ExitCode>& causes);

#endif
