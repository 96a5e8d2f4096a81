#include "Library.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

namespace {

std::string SourceName(const std::string& name) { return std::to_string(name.size()) + name; }

// A substitution's reference: S_, S0_, S1_, ... S9_, SA_, ... in base 36.
std::string Substitution(std::size_t index) {
  if (index == 0) return "S_";
  std::string digits;
  for (std::size_t n = index - 1;; n /= 36) {
    digits.insert(digits.begin(), "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[n % 36]);
    if (n < 36) break;
  }
  return "S" + digits + "_";
}

// `type` is a class name with trailing '*'s. Every class and pointer type
// met once becomes a substitution candidate, in the order the ABI numbers
// them, and is written as its reference when met again.
std::string EncodeType(const std::string& type, std::vector<std::string>& candidates) {
  const auto known = std::find(candidates.begin(), candidates.end(), type);
  if (known != candidates.end())
    return Substitution(static_cast<std::size_t>(known - candidates.begin()));
  std::string encoded = type.back() == '*'
                            ? "P" + EncodeType(type.substr(0, type.size() - 1), candidates)
                            : SourceName(type);
  candidates.push_back(type);
  return encoded;
}

}  // namespace

std::string PlatformLibraryDirectory() {
  const std::string file = PlatformLibraryFile();
  return file.empty() ? file : std::filesystem::path(file).parent_path().string();
}

std::string WithOrigin(std::string folder, const std::string& origin) {
  for (const std::string_view token : {std::string_view("${ORIGIN}"), std::string_view("$ORIGIN")})
    for (std::size_t at = folder.find(token); at != std::string::npos;
         at = folder.find(token, at + origin.size()))
      folder.replace(at, token.size(), origin);
  return folder;
}

std::string FreeFunctionSymbol(const std::string& function) {
  return "_Z" + SourceName(function) + "v";
}

std::string StaticMemberSymbol(const std::string& className, const std::string& function,
                               const std::vector<std::string>& parameters) {
  std::vector<std::string> candidates{className};
  std::string symbol = "_ZN" + SourceName(className) + SourceName(function) + "E";
  if (parameters.empty()) return symbol + "v";
  for (const std::string& parameter : parameters) symbol += EncodeType(parameter, candidates);
  return symbol;
}
