/*
 * Picks at compile time the reader for the platform's own image format.
 */
#include "ModuleImage.h"

const ModuleImageReader& SystemImageReader() {
#ifdef _WIN32
  return PeImageReader();
#else
  return ElfImageReader();
#endif
}
