#ifndef RequestedModule_h
#define RequestedModule_h

#include "ModuleInspection.h"
#include "ModuleSource.h"
#include "RunRequest.h"

// The module that `request` names, its file found: a name looked up in
// `source`, a file taken as given (made absolute); the report's failure
// says why when it was not found. Nothing else of the report is filled.
ModuleReport RequestedModule(const ModuleRequest& request, const ModuleSource& source);

#endif
