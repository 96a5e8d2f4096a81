#ifndef StandardStreams_h
#define StandardStreams_h

// Makes the tool write its reports byte for byte alike on every system: on
// Windows the C runtime's text mode would write each line feed as CR LF,
// in the parent's reports and in what a module writes in the child alike.
// Does nothing elsewhere.
void UseBinaryStandardStreams();

// From here on, a reader of the tool's streams that has gone away (a pipe
// into `head`) is a write that fails, which the tool says in one line with
// its exit status 1, not a signal that ends it with a status of no cause
// of the list. Called once no module's child is to be started any more,
// since a child would inherit it, as a program started from the
// application would not. Does nothing on Windows, which has no such signal.
void IgnoreBrokenPipes();

// Whether standard error is a terminal, where a progress line belongs.
bool StandardErrorIsTerminal();

#endif
