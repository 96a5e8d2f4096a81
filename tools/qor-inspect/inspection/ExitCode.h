#ifndef ExitCode_h
#define ExitCode_h

// The tool's exit codes, one per cause, so that scripts can tell failures
// apart without reading the message: the enum and what each code is, from
// the one list in ExitCodeList.h.

#include "ExitCodeList.h"

#include <cstddef>

enum class ExitCode : int {
#define QOR_INSPECT_EXIT_CODE_ENUM(name, number, cached, fromChild, rank, label, text) \
  name = number,
  QOR_INSPECT_EXIT_CODES(QOR_INSPECT_EXIT_CODE_ENUM)
#undef QOR_INSPECT_EXIT_CODE_ENUM
};

// What the list says of one code.
struct ExitCodeFacts {
  ExitCode code;
  const char* name;   // the enumerator's, for messages and tests
  bool cached;        // a module's failure of this code may be kept in the result cache
  bool fromChild;     // an inspection's child may report it as its own failure
  int rank;           // which code a run exits with when several causes meet
  const char* label;  // a few words, for the summary line
  const char* text;   // what it means, for --help, the manual page and the docs
};

namespace exit_code_detail {
enum Cached : bool { NeverKept = false, Kept = true };
enum FromChild : bool { NotSendable = false, Sendable = true };
}  // namespace exit_code_detail

// Every code, in the order of their numbers.
inline constexpr ExitCodeFacts kExitCodes[] = {
#define QOR_INSPECT_EXIT_CODE_FACTS(name, number, cached, fromChild, rank, label, text) \
  {ExitCode::name, #name, exit_code_detail::cached, exit_code_detail::fromChild, rank, label, text},
    QOR_INSPECT_EXIT_CODES(QOR_INSPECT_EXIT_CODE_FACTS)
#undef QOR_INSPECT_EXIT_CODE_FACTS
};

inline constexpr std::size_t kExitCodeCount = sizeof kExitCodes / sizeof kExitCodes[0];

namespace exit_code_detail {
constexpr bool NumberedInOrder() {
  for (std::size_t at = 0; at < kExitCodeCount; ++at)
    if (static_cast<std::size_t>(kExitCodes[at].code) != at) return false;
  return true;
}
}  // namespace exit_code_detail
static_assert(exit_code_detail::NumberedInOrder(),
              "ExitCodeList.h: the codes count up from 0, one each");

// The facts of `code`, which must be one of the list's.
constexpr const ExitCodeFacts& FactsOf(ExitCode code) {
  return kExitCodes[static_cast<std::size_t>(code)];
}

// Whether `number` is a code of the list (a child's report is outside
// input: its number is checked before it is taken for a code).
constexpr bool IsExitCode(long long number) {
  return number >= 0 && static_cast<unsigned long long>(number) < kExitCodeCount;
}

#endif
