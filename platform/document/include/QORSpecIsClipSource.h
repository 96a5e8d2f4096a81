#ifndef QORSpecIsClipSource_h
#define QORSpecIsClipSource_h

#include "QORIContainer.h"
#include "QORPlatformExport.h"

// Non-zero when `container` is a clip source: a container whose content is
// clipped from another document, which services that work on a document's
// own containers decline. 0 for an empty handle and for a container that the
// platform does not mark (see QORModelContainer::SetClipSource).
QOR_PLATFORM_API int QORSpecIsClipSource(const QORIContainer_var& container);

#endif
