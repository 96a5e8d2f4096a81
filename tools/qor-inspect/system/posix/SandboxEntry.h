#ifndef SandboxEntry_h
#define SandboxEntry_h

// The child's side of Sandbox.h, for posix/Process.cpp, which starts it.

// The descriptor of the Landlock rules that PrepareSandbox made, kept open
// in this process for every child; -1 without.
int SandboxRules();

// In the fork that becomes a child, once it holds only its own descriptors
// and `rules` (SandboxRules() moved, or -1): drops every capability,
// refuses new privileges and enters the rules, which it closes. Null once
// done, else what failed; the child must then end before any module runs.
const char* EnterSandbox(int rules);

#endif
