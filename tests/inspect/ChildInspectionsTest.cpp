// The inspections as the tool makes them, through its workers: each result
// says which file its inspection opened, across the worker's channel, so
// that the store keeps it of that very file. The files here are refused by
// the check, before any child loads them.

#include "ChildInspections.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ChildInspectionsTest, EachResultNamesTheFileThatItsInspectionOpened) {
  const std::string notALibrary = FIXTURE_MODULE_DIR "/libNotALibrary.so";
  const std::string missing = FIXTURE_MODULE_DIR "/libMissingHere.so";
  ChildInspections inspections(InspectionLimits{}, 1);
  std::vector<InspectionResult> results(2);
  InspectionEvents events;
  events.started = [](std::size_t) {};
  events.waiting = [] {};
  events.done = [&](std::size_t index, InspectionResult result) {
    results.at(index) = std::move(result);
  };
  inspections.Run({{"NotALibrary", notALibrary}, {"MissingHere", missing}}, 1, events);

  EXPECT_TRUE(results[0].noMarker);
  ASSERT_TRUE(results[0].inspected);
  EXPECT_TRUE(*results[0].inspected == *IdentityOfFile(notALibrary));
  // Never opened: its result is of no file.
  ASSERT_TRUE(results[1].report.failure);
  EXPECT_EQ(results[1].report.failure->code, ExitCode::ModuleNotFound);
  EXPECT_FALSE(results[1].inspected);
}

}  // namespace
