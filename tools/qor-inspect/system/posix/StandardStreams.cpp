/*
 * Prepares and queries POSIX standard streams.
 */
#include "StandardStreams.h"

#include <csignal>

#include <unistd.h>

void UseBinaryStandardStreams() {}

// Writes then fail with EPIPE instead of ending the process.
void IgnoreBrokenPipes() { std::signal(SIGPIPE, SIG_IGN); }

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }
