#ifndef ChildInspections_h
#define ChildInspections_h

// The inspections of a run as the tool makes them: each target's file
// checked in a worker (CheckModuleFile), then loaded in a child of the
// worker's (InspectInChild), up to `jobs` workers at once (Workers.h).

#include "InspectionChild.h"
#include "Inspections.h"
#include "Workers.h"

class ChildInspections : public Inspections {
public:
  // Makes `jobs` workers ready (Workers.h): make it before the store is
  // read, so that the workers and their children copy little of this
  // process. Raises InspectFailure (Failed) when none can be made.
  ChildInspections(const InspectionLimits& limits, unsigned jobs);

  // A worker that ends without a result (killed, say) fails its target
  // alone (Failed); the others go on. Raises InspectFailure (Failed) when
  // no worker can be started.
  void Run(const std::vector<InspectionTarget>& targets, unsigned jobs,
           const InspectionEvents& events) override;

private:
  Workers workers_;
};

// One target's inspection, in this process: its file checked, then loaded
// in a child.
InspectionResult InspectTarget(const InspectionTarget& target, const InspectionLimits& limits);

#endif
