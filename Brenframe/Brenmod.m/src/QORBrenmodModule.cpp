#include "QORBrenmodModule.h"

#include "BrenmodExport.h"
#include "QORLoadOrder.h"
#include "QOROMModule.h"
#include "QORRegistrationTable.h"

#include <new>

namespace {

#if defined(_WIN32)

// The registration table's end marks; the entries between them come from
// the interfaces' definitions (QORRegistrationTable.h).
QOR_REGISTRATION_SECTION("a") const QOROMRegistrationFunction leadingMark = nullptr;
QOR_REGISTRATION_SECTION("z") const QOROMRegistrationFunction trailingMark = nullptr;

constexpr const QOROMRegistrationFunction* kFirstEntry = &leadingMark;
constexpr const QOROMRegistrationFunction* kLastEntry = &trailingMark;

#else

// The registration table: the two end marks and one entry per interface, in
// ascending order of the interface names, alone in the section "zukom".
//
// In a position-independent library the entries need load-time relocations,
// so the compiler makes the section writable. The linker script beside this
// file places "zukom" right after .data.rel.ro, inside the RELRO segment:
// the dynamic loader relocates it and then maps it read-only.
__attribute__((section("zukom"), used)) const QOROMRegistrationFunction kRegistrationTable[14] = {
    nullptr,
    QORRegister_QORI2DLAxisAccess,
    QORRegister_QORI2DLPlaneAccess,
    QORRegister_QORI2DLProfileAccess,
    QORRegister_QORI2DLProfileGeoms,
    QORRegister_QORI2DLProfileGetProperties,
    QORRegister_QORI2DLProfileSetProperties,
    QORRegister_QORIDftDittoVisu,
    QORRegister_QORIDftFrameMiniBoxController,
    QORRegister_QORIDftFrameMiniBoxProvider,
    QORRegister_QORIDrwPrintable,
    QORRegister_QORIDrwUndoRedo,
    QORRegister_QORISpecMemento,
    nullptr,
};

constexpr const QOROMRegistrationFunction* kFirstEntry = &kRegistrationTable[0];
constexpr const QOROMRegistrationFunction* kLastEntry = &kRegistrationTable[13];

#endif

// The module object lives in raw static storage and is constructed in
// place: it is never destroyed, and the module registers no exit-time action.
alignas(QOROMModule) unsigned char moduleStorage[sizeof(QOROMModule)];

// The descriptor is a temporary that lives for this one expression. The
// priority makes this the module's first initialiser (QORLoadOrder.h).
[[maybe_unused]] const QORLoadTimeValue<bool> moduleConstructed QOR_LOAD_ORDER(
    QOR_LOAD_ORDER_MODULE) = {
    (new (moduleStorage) QOROMModule(QOROMModuleInfo{kFirstEntry, kLastEntry}), true)};

}  // namespace

QOROMModule* QORBrenmodModule() { return reinterpret_cast<QOROMModule*>(moduleStorage); }

// Tells the platform that this library is one of its modules.
extern "C" BRENMOD_API int ORVANTEC_VORTA_INTERNAL_Brenmod() { return 1; }
