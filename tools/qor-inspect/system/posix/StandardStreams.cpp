#include "StandardStreams.h"

void UseBinaryStandardStreams() {}
