// Fuzzes qor-inspect's own reading of a module file before anything of it
// is loaded: the check of the loadable segments against the file's length,
// and the lookup of the marker through the symbol hash table, or in a PE
// image's export directory: module_image_fuzzer and pe_image_fuzzer build
// this same target, each naming its reader as FUZZED_IMAGE_READER. The
// input is the file's whole content, in an allocation of its exact size,
// read through the bytes that the readers are given. Beyond reading in
// bounds and coming to an end, both answers must hold when bytes are
// appended: a longer file can end inside no segment that a shorter one
// held whole, and it still holds every symbol table that the shorter one
// did; and they must not change when read through the tool's cache of
// blocks.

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
  const BytesInMemory exact(std::string_view(image.get(), size));
  const ModuleImageReader& reader = FUZZED_IMAGE_READER();
  const bool sound = !reader.Problem(exact);
  const bool exports = reader.ExportsFunction(exact, kMarker);
  // What the check reads besides: each must end, in bounds, whatever the bytes.
  reader.Dependencies(exact);
  reader.SectionSize(exact, "zukom");

  const std::string longer = std::string(image.get(), size) + std::string(4096, '\0');
  const BytesInMemory appended(longer);
  if (sound && reader.Problem(appended)) Broke("appending bytes made a sound image unsound");
  if (exports && !reader.ExportsFunction(appended, kMarker))
    Broke("appending bytes lost an exported function");
  // Read through the tool's cache of blocks, the answers are the same.
  const BlockCachedBytes cached(exact);
  if (reader.Problem(cached) != reader.Problem(exact) ||
      reader.ExportsFunction(cached, kMarker) != exports)
    Broke("reading through the cache of blocks changed an answer");
  return 0;
}
