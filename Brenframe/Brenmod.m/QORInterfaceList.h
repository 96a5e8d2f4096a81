#ifndef QORInterfaceList_h
#define QORInterfaceList_h

#include "QORInterfaceDefinition.h"

// The module's interfaces, written once. Every other place that needs them
// takes them from here or is checked against this list by the build:
//   - the module's definitions take their identifiers from it, and an
//     interface's definition that is not listed does not compile; a
//     handle cast (QOR_DEFINE_HANDLE_CAST) must be listed as HANDLE; its
//     registration table holds their registration functions in its order
//     (QORBrenmodModule.h and .cpp, through QORInterfaceDefinition.h);
//   - the mocks' definitions, whose classes must exist for every entry;
//   - the tests: their table of the interfaces, their counts of interfaces
//     and of registration entries, the catalogue of the module's symbols,
//     the handle casts, the vtable spans and the mocks' cases;
//   - the API reference's table of the interfaces and its check that each
//     header states its identifier (docs/), and the check of the Windows
//     image's registration table (tests/module/), which read this file.
// The interfaces' identifiers are also held, independently, by the
// inspection baseline (tools/qor-inspect/baseline/Brenmod.json): a change
// of one here fails the inspection gate.
//
// QOR_INTERFACE_LIST(X) calls, once per interface, in the order of the
// registration table (ascending byte order of the names),
//   X(Name, Identifier, Handle, Operations, FirstOperation, LastOperation)
// The first three are the columns of every module's interface list
// (QORInterfaceDefinition.h):
// Identifier: the textual form, 8-4-4-4-12 hexadecimal digits.
// Handle: HANDLE when the interface has a Name_var handle with its cast,
//   NO_HANDLE when it has none.
// The others are Brenmod's own, for its tests:
// Operations: how many pure virtual operations it adds to QORBaseUnknown's;
//   FirstOperation and LastOperation: the first and the last of them, in
//   the order of its header.
// The build's readers of this file (cmake/BrenmodInterfaceList.cmake) take
// an entry's first four columns from the line that opens it.
#define QOR_INTERFACE_LIST(X)                                                                      \
  X(QORI2DLAxisAccess, "039AAE6C-B66A-412C-BDBD-60271A5EB7B9", HANDLE, 2, GetAxisSystem,           \
    SetAxisSystem)                                                                                 \
  X(QORI2DLPlaneAccess, "8ECF884A-54CE-4160-BC41-C727C6C6354B", HANDLE, 2, GetPlane, SetPlane)     \
  X(QORI2DLProfileAccess, "111E01AB-73E5-4839-ACDF-9AFED07169DF", HANDLE, 4, GetProfileCount,      \
    RemoveProfile)                                                                                 \
  X(QORI2DLProfileGeoms, "F30A6974-0ABE-4601-A0A2-6BA523ECFB7B", HANDLE, 6, GetGeometryCount,      \
    GetBoundingBox)                                                                                \
  X(QORI2DLProfileGetProperties, "D62956E8-90F8-4AFD-85A5-5E15B450AC88", HANDLE, 7, GetColor,      \
    GetOpacity)                                                                                    \
  X(QORI2DLProfileSetProperties, "C3E6AFCA-4ADB-4C46-AED6-F92588ABC591", HANDLE, 7, SetColor,      \
    SetOpacity)                                                                                    \
  X(QORIDftDittoVisu, "C5827F64-5A4A-11D5-A39E-00D0B7AC5749", NO_HANDLE, 3, GetRepresentation,     \
    GetPlacement)                                                                                  \
  X(QORIDftFrameMiniBoxController, "E18B69C9-5243-40BA-8FD6-7AD3D496FE19", HANDLE, 3, ShowMiniBox, \
    IsMiniBoxShown)                                                                                \
  X(QORIDftFrameMiniBoxProvider, "713FE270-06AB-4F04-803D-82FE89F059F8", HANDLE, 3,                \
    GetCommandCount, GetFrame)                                                                     \
  X(QORIDrwPrintable, "1EFB2EB0-2B68-11D1-AC6D-0060975414DB", HANDLE, 1, Print, Print)             \
  X(QORIDrwUndoRedo, "068918B0-FD16-11D4-9EFC-00508B12EB91", NO_HANDLE, 1, UndoRedo, UndoRedo)     \
  X(QORISpecMemento, "2CFBC0F3-1ADC-4E1B-9965-741F90B7D392", HANDLE, 4, Save, Discard)

#endif
