/*
 * Works out from four facts about a child which protections it holds, picks the Required ones that
 * are left out, and words each for an error line. The kProtections table drives all three steps.
 */
#include "SandboxLevel.h"

bool SandboxLevel::Complete() const { return Missing().empty(); }

std::vector<Protection> SandboxLevel::Missing() const {
  std::vector<Protection> missing;
  for (const ProtectionFacts& facts : kProtections)
    if (facts.required && !Has(facts.protection)) missing.push_back(facts.protection);
  return missing;
}

SandboxLevel SandboxLevelOf(bool notDumpable, bool noCapabilities, int landlockAbi,
                            bool systemCallFilter) {
  SandboxLevel level;
  level.landlockAbi = landlockAbi;
  // The table's ABI column settles the Landlock protections: under ABI 4, Tcp (4) is applied and
  // Signals (6) is not. Entries with ABI 0 come out false here, so the assignments below must
  // follow this loop.
  for (const ProtectionFacts& facts : kProtections)
    level.applied[static_cast<std::size_t>(facts.protection)] =
        facts.landlockAbi > 0 && facts.landlockAbi <= landlockAbi;
  level.applied[static_cast<std::size_t>(Protection::NotDumpable)] = notDumpable;
  level.applied[static_cast<std::size_t>(Protection::NoCapabilities)] = noCapabilities;
  for (const Protection filtered : {Protection::OtherLimits, Protection::SocketsAround,
                                    Protection::IpcObjects, Protection::Keyrings})
    level.applied[static_cast<std::size_t>(filtered)] = systemCallFilter;
  return level;
}

std::string MissingProtectionText(const SandboxLevel& level, Protection protection) {
  // The enum and the table are expanded from one list, so a protection's value is its row.
  const ProtectionFacts& facts = kProtections[static_cast<std::size_t>(protection)];
  std::string text = std::string(facts.text) + " is not refused";
  if (facts.landlockAbi > level.landlockAbi)
    text += " (Landlock ABI " + std::to_string(level.landlockAbi) + "; " +
            std::to_string(facts.landlockAbi) + " needed)";
  return text;
}
