#ifndef Inspections_h
#define Inspections_h

// The inspections of a run: each target's file checked, then loaded in a
// child of its own, several at once. The run hands them out through this
// interface, so that its rules are tested without a child
// (tests/inspect/RunTest.cpp); ChildInspections.h is the real one.

#include "CacheStorage.h"
#include "ModuleInspection.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// A module whose file is known.
struct InspectionTarget {
  std::string name;
  std::string file;  // absolute
};

// What came of one inspection.
struct InspectionResult {
  ModuleReport report;  // with its failure, if it had one
  // The file's own bytes show it is no module of this platform (it exports
  // no marker, or is no library of this machine at all), and nothing of it
  // ran; `report.failure` says why. With --all, such a file is no module of
  // the path.
  bool noMarker = false;
  // The file as the inspection opened it, when it did: what its result is
  // of, whatever the file's name named before or since.
  std::optional<FileIdentity> inspected;
};

// What an inspection tells as it goes; each is called in the run's own
// thread and process.
struct InspectionEvents {
  std::function<void(std::size_t)> started;
  // What came of target `index`.
  std::function<void(std::size_t, InspectionResult)> done;
  // Now and then while inspections run.
  std::function<void()> waiting;
};

class Inspections {
public:
  virtual ~Inspections() = default;

  // Inspects every target, up to `jobs` at once, and returns when each has
  // been handed to `events.done`, in any order.
  virtual void Run(const std::vector<InspectionTarget>& targets, unsigned jobs,
                   const InspectionEvents& events) = 0;
};

#endif
