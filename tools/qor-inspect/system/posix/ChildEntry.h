#ifndef ChildEntry_h
#define ChildEntry_h

// The start of an inspection's child, in the fork that becomes it: what
// RunToolProcess runs there before the tool's main, and what the
// installation benchmark's floor runs before its load, so that both pay
// for the same confinement.

#include <sys/types.h>

// What the child is handed, each above kModuleFileDescriptor
// (Descriptors.h), so that no move overwrites one still to come; -1 for
// no module file.
struct ChildDescriptors {
  int output = -1;
  int errors = -1;
  int channel = -1;
  int handedOver = -1;
};

// Gives the fork a session of its own (no controlling terminal), its end
// with `parent`'s, standard input empty, `handed` at the standard streams,
// kChannelDescriptor and kModuleFileDescriptor and no other descriptor of
// the parent's, and then the sandbox that PrepareSandbox made (its rules
// entered, see SandboxEntry.h). Null once done; else what failed, with
// errno set, and the fork must end before anything of a module runs.
const char* EnterChild(pid_t parent, const ChildDescriptors& handed);

#endif
