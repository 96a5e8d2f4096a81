#ifndef InterfaceComponents_h
#define InterfaceComponents_h

// Components of the interfaces for the tests of the interface classes: the
// mock of every listed interface (QORInterfaceMocks.h), which must implement
// exactly its interface's operations to compile, and two written as another
// module would write them: one to copy and assign, which a mock cannot be,
// and one of the abstract ditto base, which no mock implements.

#include "InterfaceCatalogue.h"
#include "QORIDftDittoVisuBase.h"
#include "QORInterfaceMocks.h"

// Answers `Interface` with itself.
template <class Interface>
class Answering : public Interface {
public:
  Answering() { this->AnswerInterface(Interface::ClassId(), this); }
};

class AxisAccess : public Answering<QORI2DLAxisAccess> {
  HRESULT GetAxisSystem(QORBaseUnknown**) override { return E_NOTIMPL; }
  HRESULT SetAxisSystem(QORBaseUnknown*) override { return E_NOTIMPL; }
};

class DittoVisuBase : public QORIDftDittoVisuBase {
  HRESULT GetRepresentation(QORBaseUnknown**) override { return E_NOTIMPL; }
  HRESULT UpdateRepresentation() override { return E_NOTIMPL; }
  HRESULT GetPlacement(double[6]) override { return E_NOTIMPL; }
};

#endif
