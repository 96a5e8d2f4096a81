#include "QORSpecIsClipSource.h"

#include "QORModelContainer.h"
#include "QORTrace.h"

using QORTrace::Operation;

int QORSpecIsClipSource(const QORIContainer_var& container) {
  QORIContainer* const pointer = container;
  QORTrace::Enter(Operation::IsClipSource, pointer);
  // The mark is the model's: a container of another kind is never one.
  const auto* model = dynamic_cast<const QORModelContainer*>(pointer);
  return model && model->IsClipSource() ? 1 : 0;
}
