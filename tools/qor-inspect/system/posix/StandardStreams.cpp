/*
 * Leaves the standard streams unchanged and detects a terminal with isatty.
 */
#include "StandardStreams.h"

#include <unistd.h>

void UseBinaryStandardStreams() {}

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }
