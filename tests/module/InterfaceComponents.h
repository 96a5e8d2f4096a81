#ifndef InterfaceComponents_h
#define InterfaceComponents_h

// One component per interface, as another module would write it. Each
// implements exactly the catalogue's number of operations: with one more or
// one fewer pure virtual operation in an interface, this does not compile.

#include "InterfaceCatalogue.h"
#include "QORIDftDittoVisuBase.h"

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

class PlaneAccess : public Answering<QORI2DLPlaneAccess> {
  HRESULT GetPlane(QORBaseUnknown**) override { return E_NOTIMPL; }
  HRESULT SetPlane(QORBaseUnknown*) override { return E_NOTIMPL; }
};

class ProfileAccess : public Answering<QORI2DLProfileAccess> {
  HRESULT GetProfileCount(int*) override { return E_NOTIMPL; }
  HRESULT GetProfile(int, QORBaseUnknown**) override { return E_NOTIMPL; }
  HRESULT AddProfile(QORBaseUnknown*) override { return E_NOTIMPL; }
  HRESULT RemoveProfile(int) override { return E_NOTIMPL; }
};

class ProfileGeoms : public Answering<QORI2DLProfileGeoms> {
  HRESULT GetGeometryCount(int*) override { return E_NOTIMPL; }
  HRESULT GetGeometry(int, QORBaseUnknown**) override { return E_NOTIMPL; }
  HRESULT AddGeometry(QORBaseUnknown*) override { return E_NOTIMPL; }
  HRESULT RemoveGeometry(int) override { return E_NOTIMPL; }
  HRESULT IsClosed(int*) override { return E_NOTIMPL; }
  HRESULT GetBoundingBox(double[4]) override { return E_NOTIMPL; }
};

class ProfileGetProperties : public Answering<QORI2DLProfileGetProperties> {
  HRESULT GetColor(unsigned int*) override { return E_NOTIMPL; }
  HRESULT GetLineType(int*) override { return E_NOTIMPL; }
  HRESULT GetThickness(int*) override { return E_NOTIMPL; }
  HRESULT GetLayer(int*) override { return E_NOTIMPL; }
  HRESULT GetVisibility(int*) override { return E_NOTIMPL; }
  HRESULT GetPickability(int*) override { return E_NOTIMPL; }
  HRESULT GetOpacity(int*) override { return E_NOTIMPL; }
};

class ProfileSetProperties : public Answering<QORI2DLProfileSetProperties> {
  HRESULT SetColor(unsigned int) override { return E_NOTIMPL; }
  HRESULT SetLineType(int) override { return E_NOTIMPL; }
  HRESULT SetThickness(int) override { return E_NOTIMPL; }
  HRESULT SetLayer(int) override { return E_NOTIMPL; }
  HRESULT SetVisibility(int) override { return E_NOTIMPL; }
  HRESULT SetPickability(int) override { return E_NOTIMPL; }
  HRESULT SetOpacity(int) override { return E_NOTIMPL; }
};

template <class Base>
class DittoVisualisation : public Base {
  HRESULT GetRepresentation(QORBaseUnknown**) override { return E_NOTIMPL; }
  HRESULT UpdateRepresentation() override { return E_NOTIMPL; }
  HRESULT GetPlacement(double[6]) override { return E_NOTIMPL; }
};
using DittoVisu = DittoVisualisation<Answering<QORIDftDittoVisu>>;
using DittoVisuBase = DittoVisualisation<QORIDftDittoVisuBase>;

class FrameMiniBoxController : public Answering<QORIDftFrameMiniBoxController> {
  HRESULT ShowMiniBox(QORBaseUnknown*) override { return E_NOTIMPL; }
  HRESULT HideMiniBox() override { return E_NOTIMPL; }
  HRESULT IsMiniBoxShown(int*) override { return E_NOTIMPL; }
};

class FrameMiniBoxProvider : public Answering<QORIDftFrameMiniBoxProvider> {
  HRESULT GetCommandCount(int*) override { return E_NOTIMPL; }
  HRESULT GetCommand(int, QORBaseUnknown**) override { return E_NOTIMPL; }
  HRESULT GetFrame(QORBaseUnknown**) override { return E_NOTIMPL; }
};

class Printable : public Answering<QORIDrwPrintable> {
  HRESULT Print(QORBaseUnknown*) override { return E_NOTIMPL; }
};

class UndoRedoComponent : public Answering<QORIDrwUndoRedo> {
  HRESULT UndoRedo(int) override { return E_NOTIMPL; }
};

class SpecMemento : public Answering<QORISpecMemento> {
  HRESULT Save(QORBaseUnknown**) override { return E_NOTIMPL; }
  HRESULT Restore(QORBaseUnknown*) override { return E_NOTIMPL; }
  HRESULT IsUnchanged(QORBaseUnknown*, int*) override { return E_NOTIMPL; }
  HRESULT Discard(QORBaseUnknown*) override { return E_NOTIMPL; }
};

#endif
