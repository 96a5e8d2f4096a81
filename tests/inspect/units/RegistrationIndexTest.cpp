// The rules across modules over reports made here: every fault of each
// rule, in the rules' order and then their identifiers' or names', each
// naming its modules in the run's order and who holds the binding.

#include "RegistrationIndex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kAlpha = "5A3B1F01-4444-4555-8666-777788889900";
const std::string kBeta = "5A3B1F02-4444-4555-8666-777788889900";
const std::string kGamma = "5A3B1F03-4444-4555-8666-777788889900";
// A library that a module loads, whose name is that of the run's module
// Loaded, as this system names a module's file.
#ifdef _WIN32
const std::string kLoadedLibrary = "/lib/Loaded.dll";
#else
const std::string kLoadedLibrary = "/lib/libLoaded.so.2";
#endif

InterfaceBinding Binding(const std::string& identifier, const std::string& name) {
  return {identifier, name, "Frame", "QORBaseUnknown", 8, true, true};
}

RegistrationTable Table(const std::vector<InterfaceBinding>& bindings) {
  RegistrationTable table{static_cast<int>(bindings.size()) + 2, {}};
  for (std::size_t at = 0; at < bindings.size(); ++at)
    table.entries.push_back({static_cast<int>(at) + 1, true, {bindings[at]}});
  return table;
}

ModuleReport Module(const std::string& name, const std::vector<InterfaceBinding>& bindings,
                    std::vector<CompanionTables> loadedWith = {}) {
  ModuleReport report;
  report.name = name;
  report.file = "/modules/lib" + name + ".so";
  report.tables = {Table(bindings)};
  report.loadedWith = std::move(loadedWith);
  return report;
}

std::vector<std::string> Lines(const std::vector<RegistrationConflict>& conflicts) {
  std::vector<std::string> lines;
  for (const RegistrationConflict& conflict : conflicts) {
    std::string line = std::to_string(static_cast<int>(conflict.code)) + " " + conflict.text + " [";
    for (const Registration& registration : conflict.registrations)
      line += registration.module + "|" + registration.file + "|" + registration.interfaceName +
              "|" + registration.identifier + "|" + registration.loadedWith + ";";
    lines.push_back(line + "]");
  }
  return lines;
}

TEST(RegistrationIndexTest, EveryFaultOfEveryRuleInTheirOrder) {
  ModuleReport failed = Module("Failed", {Binding(kAlpha, "QORIAlpha")});
  failed.failure = ModuleFailure{ExitCode::Signalled, "crashed"};
  const std::vector<ModuleReport> modules = {
      Module("Zed", {Binding(kGamma, "QORIGamma"), Binding(kAlpha, "QORIAlpha")}),
      Module("Copies", {Binding(kAlpha, "QORIAlpha"), Binding(kGamma, "QORIGamma")}),
      Module("Renames", {Binding(kBeta, "QORIAlpha")}),
      Module("Claims", {Binding(kGamma, "QORIOmega"), Binding(kGamma, "QORIOmega")}),
      Module("Reuses", {Binding(kBeta, "QORIBeta")},
             {{kLoadedLibrary, {Table({Binding(kBeta, "QORIBeta")})}}}),
      Module("Loaded", {Binding(kBeta, "QORIBeta")}),
      Module("Unnamed", {InterfaceBinding{kAlpha, std::nullopt, {}, {}, {}, true, false}}),
      failed,
  };
  const std::string first = "; loaded together, the module loaded first holds the binding: ";
  const std::string reuses = "; Loaded, which Reuses loads, holds the binding: Reuses is at fault";
  const std::string last = "; a lookup of the name finds the metaclass entered last";
  const auto file = [](const std::string& name) { return "/modules/lib" + name + ".so"; };
  const auto registration = [&](const std::string& module, const std::string& name,
                                const std::string& identifier, const std::string& loadedWith = "",
                                const std::string& at = "") {
    return module + "|" + (at.empty() ? file(module) : at) + "|" + name + "|" + identifier + "|" +
           loadedWith + ";";
  };
  const std::vector<std::string> expected = {
      // The identifier of Renames is Beta's: one identifier, two names. The
      // library that Reuses loads is Loaded, taken once.
      "16 identifier " + kBeta +
          " is registered for more than one interface: QORIAlpha in Renames, QORIBeta in Loaded "
          "(loaded with Reuses), QORIBeta in Reuses" +
          reuses + " [" + registration("Renames", "QORIAlpha", kBeta) +
          registration("Loaded", "QORIBeta", kBeta, "Reuses", kLoadedLibrary) +
          registration("Reuses", "QORIBeta", kBeta) + "]",
      "16 identifier " + kGamma +
          " is registered for more than one interface: QORIGamma in Zed, QORIGamma in Copies, "
          "QORIOmega in Claims" +
          first + "Zed in this run's order [" + registration("Zed", "QORIGamma", kGamma) +
          registration("Copies", "QORIGamma", kGamma) +
          registration("Claims", "QORIOmega", kGamma) + "]",
      "17 interface QORIAlpha is registered under more than one identifier: " + kAlpha +
          " in Zed, " + kAlpha + " in Copies, " + kBeta + " in Renames" + last + " [" +
          registration("Zed", "QORIAlpha", kAlpha) + registration("Copies", "QORIAlpha", kAlpha) +
          registration("Renames", "QORIAlpha", kBeta) + "]",
      "18 interface QORIAlpha " + kAlpha + " is registered by more than one module: Zed, Copies" +
          first + "Zed in this run's order [" + registration("Zed", "QORIAlpha", kAlpha) +
          registration("Copies", "QORIAlpha", kAlpha) + "]",
      "18 interface QORIBeta " + kBeta +
          " is registered by more than one module: Loaded (loaded with Reuses), Reuses" + reuses +
          " [" + registration("Loaded", "QORIBeta", kBeta, "Reuses", kLoadedLibrary) +
          registration("Reuses", "QORIBeta", kBeta) + "]",
      "18 interface QORIGamma " + kGamma + " is registered by more than one module: Zed, Copies" +
          first + "Zed in this run's order [" + registration("Zed", "QORIGamma", kGamma) +
          registration("Copies", "QORIGamma", kGamma) + "]",
  };
  EXPECT_EQ(Lines(RegistrationConflicts(modules)), expected);
  // Met first as the run's own module, then as the library that another
  // loads: it is said to be loaded with it all the same.
  const std::vector<std::string> ownFirst = {
      "18 interface QORIBeta " + kBeta +
      " is registered by more than one module: Loaded (loaded with Reuses), Reuses" + reuses +
      " [" + registration("Loaded", "QORIBeta", kBeta, "Reuses") +
      registration("Reuses", "QORIBeta", kBeta) + "]"};
  EXPECT_EQ(Lines(RegistrationConflicts({modules[5], modules[4]})), ownFirst);
  EXPECT_TRUE(RegistrationConflicts({modules[0], modules[6], modules[7]}).empty());
}

}  // namespace
