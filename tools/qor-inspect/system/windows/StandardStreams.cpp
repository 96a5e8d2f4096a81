/*
 * Makes stdout and stderr pass bytes unchanged, where text mode would write \n as \r\n.
 */
#include "StandardStreams.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <initializer_list>

void UseBinaryStandardStreams() {
  for (std::FILE* stream : {stdout, stderr}) _setmode(_fileno(stream), _O_BINARY);
}

bool StandardErrorIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

void IgnoreBrokenPipes() {}
