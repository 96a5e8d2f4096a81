#ifndef SystemCallFilter_h
#define SystemCallFilter_h

// The system-call filter of every child: what Landlock leaves open to a
// module and would outlive or reach past its inspection. Made and
// installed once in the tool (posix/Sandbox.cpp), where libseccomp
// compiles it; every worker and child inherits it.

#include <linux/filter.h>

#include <vector>

// The filter's program: every call allowed but these, which fail with
// EACCES (as Landlock's refusals do):
// - prlimit64 that sets a limit of another process (the tool's, a worker's);
// - socket of multipath TCP, SCTP or another transport that Landlock's
//   TCP and UDP rules do not see, or of a family other than unix, IPv4,
//   IPv6 and netlink; listen (an unbound TCP socket is given a port by the
//   kernel, past Landlock's bind rule); io_uring, which would make and
//   connect sockets around the filter;
// - System V shared memory, message queues and semaphores, and POSIX
//   message queues: objects that outlive the run and that the memory
//   limit does not see, or another program's;
// - the keyrings (add_key, request_key, keyctl): keys outlive the run.
// A call of another architecture (i386 through int 0x80, x32) ends the
// process, so that none goes around the rules. Empty when the kernel
// cannot filter system calls, or libseccomp cannot make the program.
std::vector<sock_filter> MakeSystemCallFilter();

// Installs `program` in this process, which has set no_new_privs, and so
// in every process that it starts from now on. False, with errno set, when
// the kernel refuses.
bool InstallSystemCallFilter(const std::vector<sock_filter>& program);

#endif
