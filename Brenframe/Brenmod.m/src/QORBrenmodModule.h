#ifndef QORBrenmodModule_h
#define QORBrenmodModule_h

// Inside the module: its one module object.

class QOROMModule;

namespace Brenmod {

// Address of the module object. Valid from load on, even before the object
// is constructed, so registration may run at any time.
QOROMModule* QORBrenmodModule();

}  // namespace Brenmod

#endif
