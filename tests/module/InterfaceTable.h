#ifndef InterfaceTable_h
#define InterfaceTable_h

// The twelve interfaces in registration-table order: what the tests expect
// of each, as plain data that needs no symbol of the module.

struct InterfaceFacts {
  const char* name;
  const char* identifier;  // textual form
  int ownOperations;
  bool hasHandle;
};

inline constexpr InterfaceFacts kInterfaceTable[12] = {
    {"QORI2DLAxisAccess", "039AAE6C-B66A-412C-BDBD-60271A5EB7B9", 2, true},
    {"QORI2DLPlaneAccess", "8ECF884A-54CE-4160-BC41-C727C6C6354B", 2, true},
    {"QORI2DLProfileAccess", "111E01AB-73E5-4839-ACDF-9AFED07169DF", 4, true},
    {"QORI2DLProfileGeoms", "F30A6974-0ABE-4601-A0A2-6BA523ECFB7B", 6, true},
    {"QORI2DLProfileGetProperties", "D62956E8-90F8-4AFD-85A5-5E15B450AC88", 7, true},
    {"QORI2DLProfileSetProperties", "C3E6AFCA-4ADB-4C46-AED6-F92588ABC591", 7, true},
    {"QORIDftDittoVisu", "C5827F64-5A4A-11D5-A39E-00D0B7AC5749", 3, false},
    {"QORIDftFrameMiniBoxController", "E18B69C9-5243-40BA-8FD6-7AD3D496FE19", 3, true},
    {"QORIDftFrameMiniBoxProvider", "713FE270-06AB-4F04-803D-82FE89F059F8", 3, true},
    {"QORIDrwPrintable", "1EFB2EB0-2B68-11D1-AC6D-0060975414DB", 1, true},
    {"QORIDrwUndoRedo", "068918B0-FD16-11D4-9EFC-00508B12EB91", 1, false},
    {"QORISpecMemento", "2CFBC0F3-1ADC-4E1B-9965-741F90B7D392", 4, true},
};

#endif
