#ifndef QORMockComponent_h
#define QORMockComponent_h

/// @file
/// The pattern that every interface mock shares, written once.

#include "QORBaseUnknown.h"

#include <memory>
#include <utility>

/// Base of the mock of `Interface`: a real component of the platform that
/// answers `Interface`, by identifier and by name, with itself.
///
/// Like every component it starts with one reference, its creator's, and is
/// deleted by its last Release; GoogleMock then verifies its expectations.
/// Make one with QORMakeMock, which holds that first reference.
template <class Interface>
class QORMockComponent : public Interface {
public:
  /// The interface that the mock answers.
  using MockedInterface = Interface;

protected:
  /// Answers `Interface`. Makes sure the interface's metaclass exists, so that
  /// the dictionary knows the interface by name even in a process where the
  /// platform has not run the module's registration.
  QORMockComponent() {
    Interface::MetaObject();
    this->AnswerInterface(Interface::ClassId(), this);
  }
};

/// Gives back the one reference it is handed.
struct QORReleaseReference {
  /// Releases `object` unless it is null.
  void operator()(QORBaseUnknown* object) const {
    if (object) object->Release();
  }
};

/// Holds the creator's reference on a mock and gives it back when it goes.
/// Handles and the code under test take references of their own.
template <class Mock>
using QORMockReference = std::unique_ptr<Mock, QORReleaseReference>;

/// A new `Mock`, built from `arguments`, with its creator's reference.
/// `Mock` may be wrapped, as in `QORMakeMock<testing::StrictMock<QORIDrwPrintableMock>>()`.
///
/// The mock is deleted, and its expectations verified, when the last
/// reference goes: the returned one and every one that the code under test
/// took. A mock whose references are not all given back is never deleted;
/// if it had expectations, GoogleMock reports it at exit as a leaked mock
/// object and fails the program.
template <class Mock, class... Arguments>
QORMockReference<Mock> QORMakeMock(Arguments&&... arguments) {
  return QORMockReference<Mock>(new Mock(std::forward<Arguments>(arguments)...));
}

/// Declares the mock's constructor and destructor, defined once in the mocks
/// library so that a test that uses a mock does not compile its machinery.
#define QOR_DECLARE_MOCK(Interface)                                                 \
public:                                                                             \
  /** A mock without expectations, with one reference; make it with QORMakeMock. */ \
  Interface##Mock();                                                                \
  /** Run by the last Release; GoogleMock verifies the expectations here. */        \
  ~Interface##Mock() override;

#endif
