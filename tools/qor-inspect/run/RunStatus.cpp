/*
 * Folds causes into one exit code, replacing it only on strictly higher rank.
 */
#include "RunStatus.h"

ExitCode RunStatus(const std::vector<ExitCode>& causes) {
  ExitCode status = ExitCode::Success;
  for (const ExitCode cause : causes)
    if (FactsOf(cause).rank > FactsOf(status).rank) status = cause;
  return status;
}
