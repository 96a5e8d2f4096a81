#ifndef StandardStreams_h
#define StandardStreams_h

// Makes the tool write its reports byte for byte alike on every system: on
// Windows the C runtime's text mode would write each line feed as CR LF,
// in the parent's reports and in what a module writes in the child alike.
// Does nothing elsewhere.
void UseBinaryStandardStreams();

// Whether standard error is a terminal, where a progress line belongs.
bool StandardErrorIsTerminal();

#endif
