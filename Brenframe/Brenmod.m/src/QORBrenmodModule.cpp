#include "QORBrenmodModule.h"

#include "BrenmodExport.h"
#include "QORLoadOrder.h"
#include "QOROMModule.h"
#include "QORRegistrationTable.h"

#include <new>

namespace {

// The registration table's end marks; the entries between them come from
// the interfaces' definitions (QORRegistrationTable.h).
QOR_REGISTRATION_SECTION("a") const QOROMRegistrationFunction leadingMark = nullptr;
QOR_REGISTRATION_SECTION("z") const QOROMRegistrationFunction trailingMark = nullptr;

constexpr const QOROMRegistrationFunction* kFirstEntry = &leadingMark;
constexpr const QOROMRegistrationFunction* kLastEntry = &trailingMark;

// The module object lives in raw static storage and is constructed in
// place: it is never destroyed, and the module registers no exit-time action.
alignas(QOROMModule) unsigned char moduleStorage[sizeof(QOROMModule)];

// The descriptor is a temporary that lives for this one expression. The
// priority makes this the module's first initialiser (QORLoadOrder.h).
[[maybe_unused]] const Brenmod::QORLoadTimeValue<bool> moduleConstructed
    QOR_LOAD_ORDER(QOR_LOAD_ORDER_MODULE) = {
        (new (moduleStorage) QOROMModule(QOROMModuleInfo{kFirstEntry, kLastEntry}), true)};

}  // namespace

QOROMModule* Brenmod::QORBrenmodModule() { return reinterpret_cast<QOROMModule*>(moduleStorage); }

// Tells the platform that this library is one of its modules.
extern "C" BRENMOD_API int ORVANTEC_VORTA_INTERNAL_Brenmod() { return 1; }
