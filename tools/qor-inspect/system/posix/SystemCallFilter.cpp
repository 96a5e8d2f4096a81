#include "SystemCallFilter.h"

#include "Descriptors.h"

#include <linux/seccomp.h>
#include <netinet/in.h>
#include <seccomp.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>

namespace {

// The kernel filters system calls and has both actions that the filter
// takes (from 4.14).
bool KernelFilters() {
  for (const std::uint32_t action : {SECCOMP_RET_KILL_PROCESS, SECCOMP_RET_ERRNO})
    if (syscall(SYS_seccomp, SECCOMP_GET_ACTION_AVAIL, 0, &action) != 0) return false;
  return true;
}

// The socket families that loading a module may need: unix sockets (a
// name service's), the internet's (a resolver's), netlink (the list of
// the machine's addresses).
bool FamilyAllowed(unsigned family) {
  return family == AF_UNIX || family == AF_INET || family == AF_INET6 || family == AF_NETLINK;
}
constexpr unsigned kHighestAllowedFamily = AF_NETLINK;

using Filter = std::unique_ptr<void, decltype(&seccomp_release)>;

// Argument `argument`, which the kernel reads as an int, equal to `value`:
// its low 32 bits alone, as the kernel reads them, so that high bits set
// by the caller change nothing. (libseccomp's _32 forms still compare the
// high bits with 0.)
scmp_arg_cmp IntEquals(unsigned argument, unsigned value) {
  return {argument, SCMP_CMP_MASKED_EQ, 0xFFFFFFFFU, value};
}

scmp_arg_cmp Compare(unsigned argument, scmp_compare operation, std::uint64_t value) {
  return {argument, operation, value, 0};
}

// Each a rule of the filter; false when libseccomp refuses one. A
// comparison of another kind (NE, GT) refuses a call whose high bits are
// set, which no int passed as the ABI asks has.
bool AddRules(scmp_filter_ctx filter) {
  const std::uint32_t refuse = SCMP_ACT_ERRNO(EACCES);
  bool added = true;
  const auto add = [&](int call, auto... comparisons) {
    added = added &&
            seccomp_rule_add(filter, refuse, call, sizeof...(comparisons), comparisons...) == 0;
  };
  // A limit set on any process but this one (pid 0); reading one harms none.
  add(SCMP_SYS(prlimit64), Compare(0, SCMP_CMP_NE, 0), Compare(2, SCMP_CMP_NE, 0));
  // The transports that Landlock does not see, and that need no
  // capability: those numbered above ICMPv6 (multipath TCP, SCTP,
  // UDP-Lite, SMC, L2TP), and DCCP. Below, beside TCP, UDP and the ICMPs'
  // ping sockets, are raw ones, which need CAP_NET_RAW, and the protocols
  // of netlink and unix sockets.
  add(SCMP_SYS(socket), Compare(2, SCMP_CMP_GT, IPPROTO_ICMPV6));
  add(SCMP_SYS(socket), IntEquals(2, IPPROTO_DCCP));
  for (unsigned family = 0; family < kHighestAllowedFamily; ++family)
    if (!FamilyAllowed(family)) add(SCMP_SYS(socket), IntEquals(0, family));
  add(SCMP_SYS(socket), Compare(0, SCMP_CMP_GT, kHighestAllowedFamily));
  for (const int call : {SCMP_SYS(listen),         SCMP_SYS(io_uring_setup),
                         SCMP_SYS(io_uring_enter), SCMP_SYS(io_uring_register),
                         SCMP_SYS(shmget),         SCMP_SYS(shmat),
                         SCMP_SYS(shmctl),         SCMP_SYS(msgget),
                         SCMP_SYS(msgsnd),         SCMP_SYS(msgrcv),
                         SCMP_SYS(msgctl),         SCMP_SYS(semget),
                         SCMP_SYS(semop),          SCMP_SYS(semtimedop),
                         SCMP_SYS(semctl),         SCMP_SYS(mq_open),
                         SCMP_SYS(mq_unlink),      SCMP_SYS(add_key),
                         SCMP_SYS(request_key),    SCMP_SYS(keyctl)})
    add(call);
  return added;
}

// The program that libseccomp made of `filter`, through a file in memory
// (its version 2.5 exports to a descriptor alone).
std::vector<sock_filter> ExportedProgram(scmp_filter_ctx filter) {
  const Descriptor file(memfd_create("qor-inspect-filter", MFD_CLOEXEC));
  if (file.Get() < 0 || seccomp_export_bpf(filter, file.Get()) != 0) return {};
  const off_t size = lseek(file.Get(), 0, SEEK_END);
  if (size <= 0 || size % static_cast<off_t>(sizeof(sock_filter)) != 0 ||
      size / static_cast<off_t>(sizeof(sock_filter)) > BPF_MAXINSNS)
    return {};
  std::vector<sock_filter> program(static_cast<std::size_t>(size) / sizeof(sock_filter));
  char* into = reinterpret_cast<char*>(program.data());
  for (off_t done = 0; done < size;) {
    const ssize_t count =
        pread(file.Get(), into + done, static_cast<std::size_t>(size - done), done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return {};
    done += count;
  }
  return program;
}

}  // namespace

std::vector<sock_filter> MakeSystemCallFilter() {
  if (!KernelFilters()) return {};
  const Filter filter(seccomp_init(SCMP_ACT_ALLOW), &seccomp_release);
  if (!filter) return {};
  // The filter holds this architecture alone: any other's call (i386's,
  // x32's) ends the process rather than pass unexamined.
  if (seccomp_attr_set(filter.get(), SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_KILL_PROCESS) != 0 ||
      !AddRules(filter.get()))
    return {};
  return ExportedProgram(filter.get());
}

bool InstallSystemCallFilter(const std::vector<sock_filter>& program) {
  sock_fprog filter{static_cast<unsigned short>(program.size()),
                    const_cast<sock_filter*>(program.data())};
  // The module may speculate as it likes within its own process, which
  // holds nothing that it could not read anyway: the filter does not turn
  // on the kernel's store-bypass mitigation, which would slow its code.
  if (syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_SPEC_ALLOW, &filter) == 0)
    return true;
  return errno == EINVAL && syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &filter) == 0;
}
