// Fuzzes qor-inspect's own reading of a module file before anything of it
// is loaded: the check of the loadable segments against the file's length,
// and the lookup of the marker in the dynamic symbol table, or in a PE
// image's export directory: module_image_fuzzer and pe_image_fuzzer build
// this same target, each naming its reader as FUZZED_IMAGE_READER. The input is the
// file's whole content, each in an allocation of its exact size, so that
// AddressSanitizer sees any read past its end. Beyond reading in bounds,
// both answers must hold when bytes are appended: a longer file can end
// inside no segment that a shorter one held whole, and it still holds every
// symbol table that the shorter one did.

#include "ModuleImage.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace {

constexpr char kMarker[] = "ORVANTEC_VORTA_INTERNAL_Brenmod";

void Broke(const char* rule) {
  std::fprintf(stderr, "module image check breaks the rule: %s\n", rule);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto image = std::make_unique<char[]>(size);
  if (size) std::memcpy(image.get(), data, size);
  const std::string_view exact(image.get(), size);
  const ModuleImageReader& reader = FUZZED_IMAGE_READER();
  const bool sound = !reader.Problem(exact);
  const bool exports = reader.ExportsFunction(exact, kMarker);

  const std::string longer = std::string(exact) + std::string(4096, '\0');
  if (sound && reader.Problem(longer)) Broke("appending bytes made a sound image unsound");
  if (exports && !reader.ExportsFunction(longer, kMarker))
    Broke("appending bytes lost an exported function");
  return 0;
}
