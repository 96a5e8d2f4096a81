// The tool's exit codes, written once: the enum, --help, the manual page,
// docs/using.md, the result cache and the reading of a child's failure all
// take them from this list (tests/inspect checks the texts against it).
//
//   QOR_INSPECT_EXIT_CODE(Name, number, cached, fromChild, rank, label, text)
//
// - number: what the process exits with; a number never changes meaning,
//   and a new cause takes the next free one.
// - cached: Kept when a module's failure of this code stays true as long as
//   its file and the cache's key stay as they were, so the result cache may
//   keep it; NeverKept for a failure that is not the module's doing, that
//   another file may mend (a dependency installed), or that is no failure
//   of one module at all.
// - fromChild: Sendable when an inspection's child may report it as the
//   failure it met itself; NotSendable for what only the parent finds.
// - rank: when several causes meet in one run, it exits with the code of
//   the highest rank, and among equal ranks with the one met first in the
//   order of the report: 3 the tool's own trouble, 2 a fault that --check
//   or --compare found, 1 a module that could not be inspected, 0 success.
//   So a collision or an unsound module is never hidden by another
//   module's crash.
// - label: a few words for the summary line ("3 failed (2 timed out, 10;
//   1 not found, 3)").
// - text: what the code means, after "N " in --help and the manual page.
//
// Keep the numbers in order; the build checks that they count up from 0.

// clang-format off
#define QOR_INSPECT_EXIT_CODES(QOR_INSPECT_EXIT_CODE) \
  QOR_INSPECT_EXIT_CODE(Success,            0,  NeverKept, NotSendable, 0, "done", \
    "done: every module reported (with --check, every one sound)") \
  QOR_INSPECT_EXIT_CODE(Failed,             1,  NeverKept, Sendable,    3, "tool failure", \
    "the report could not be made or written, or an inspection could not be started") \
  QOR_INSPECT_EXIT_CODE(BadUsage,           2,  NeverKept, NotSendable, 3, "bad usage", \
    "bad usage: an unknown option, a missing or bad value, a bad module name") \
  QOR_INSPECT_EXIT_CODE(ModuleNotFound,     3,  NeverKept, Sendable,    1, "not found", \
    "module not found: no such file, or no such module on the search path") \
  QOR_INSPECT_EXIT_CODE(NotLoadable,        4,  NeverKept, Sendable,    1, "not loadable", \
    "not loadable: the file cannot be read, is too large or no library of this machine, " \
    "or the dynamic loader refused it") \
  QOR_INSPECT_EXIT_CODE(NotAModule,         5,  Kept,      Sendable,    1, "not a module", \
    "not a module of this platform: the file exports no marker, or its marker does not " \
    "answer 1") \
  QOR_INSPECT_EXIT_CODE(RegistrationFailed, 6,  Kept,      Sendable,    1, "registration raised", \
    "loading or registration raised an exception") \
  QOR_INSPECT_EXIT_CODE(NoLayoutServices,   7,  NeverKept, Sendable,    1, "no layout services", \
    "no layout services (--demo)") \
  QOR_INSPECT_EXIT_CODE(Signalled,          8,  Kept,      NotSendable, 1, "killed by a signal", \
    "the inspection was killed by a signal") \
  QOR_INSPECT_EXIT_CODE(ExitedItself,       9,  Kept,      NotSendable, 1, "ended itself", \
    "the module ended its inspection itself") \
  QOR_INSPECT_EXIT_CODE(TimedOut,           10, Kept,      NotSendable, 1, "timed out", \
    "the inspection ran past the time limit") \
  QOR_INSPECT_EXIT_CODE(NotSound,           11, NeverKept, NotSendable, 2, "not sound", \
    "loaded but not sound (--check)") \
  QOR_INSPECT_EXIT_CODE(Incompatible,       12, NeverKept, NotSendable, 2, "incompatible", \
    "incompatible with the baseline (--compare): an interface removed, moved or changed, " \
    "or with --all a module of the baseline that the search path lacks") \
  QOR_INSPECT_EXIT_CODE(Misreported,        13, Kept,      NotSendable, 1, "report refused", \
    "the inspection's report was refused: malformed, too long, or contradicted by the file") \
  QOR_INSPECT_EXIT_CODE(FileChanged,        14, NeverKept, Sendable,    1, "file changed", \
    "the library loaded is not the file checked") \
  QOR_INSPECT_EXIT_CODE(LimitReached,       15, Kept,      NotSendable, 1, "past a limit", \
    "the inspection ran past a limit of memory or file size") \
  QOR_INSPECT_EXIT_CODE(IdentifierConflict, 16, NeverKept, NotSendable, 2, "identifier for two interfaces", \
    "one identifier registered for two interfaces (--check)") \
  QOR_INSPECT_EXIT_CODE(NameConflict,       17, NeverKept, NotSendable, 2, "interface under two identifiers", \
    "one interface name registered under two identifiers (--check)") \
  QOR_INSPECT_EXIT_CODE(RegisteredTwice,    18, NeverKept, NotSendable, 2, "interface registered twice", \
    "one interface registered by two modules (--check)") \
  QOR_INSPECT_EXIT_CODE(Unchecked,          19, NeverKept, NotSendable, 2, "nothing checked", \
    "nothing checked (--check): no module, or a folder of the search path that does not " \
    "exist or cannot be read") \
  QOR_INSPECT_EXIT_CODE(NameNotInDictionary, 20, NeverKept, NotSendable, 2, "not found by name", \
    "an interface that the dictionary does not find by its name, but by its identifier " \
    "(--check): its metaclass was never entered (AddDictionary)") \
  QOR_INSPECT_EXIT_CODE(SandboxIncomplete,  21, NeverKept, NotSendable, 3, "sandbox incomplete", \
    "the sandbox cannot be applied whole on this system (--strict-sandbox): nothing loaded")
// clang-format on
