#ifndef QOR2DLLoadServices_h
#define QOR2DLLoadServices_h

#include "BrenmodExport.h"
#include "QORBaseUnknown.h"
#include "QORIContainer.h"
#include "QORResult.h"

/// Finds the 2D-layout applicative container of a compound container: the
/// member whose implementation object is of the class registered under
/// "QOR2DLCont"; also starting from a feature held in one of the compound's
/// members; and tells whether that container is loaded.
///
/// Pointers passed in are borrowed. A container handed out through an
/// out-parameter carries one reference, which the caller gives back. Every
/// reference that a service takes of its own is given back on every path,
/// exceptions included. A failed check writes one assertion report line
/// (">> ASSERTION FAILED ..." on standard output, naming this service's
/// source file and the line of the check listed below; see @ref report_lines)
/// and, as a rule, the service then returns E_UNEXPECTED without writing its
/// out-parameter.
///
/// The services keep no state, take no lock and catch no exception: an
/// exception raised by the platform reaches the caller, with no
/// out-parameter written. They may run on several threads at once.
class BRENMOD_API QOR2DLLoadServices {
public:
  ///@{
  /// There is nothing to build or copy; both assignments return this object.
  QOR2DLLoadServices() = default;
  QOR2DLLoadServices(const QOR2DLLoadServices& other) = default;
  QOR2DLLoadServices(QOR2DLLoadServices&& other) = default;
  QOR2DLLoadServices& operator=(const QOR2DLLoadServices& other);
  QOR2DLLoadServices& operator=(QOR2DLLoadServices&& other);
  ///@}

  /// Searches the members that `compound` lists as QORIContainer, in its
  /// listing order, for one whose implementation is of class "QOR2DLCont";
  /// where several are, the last one listed is the answer.
  /// - S_OK: found; `*layout` holds it with one reference for the caller (null
  ///   in the odd case of a qualifying member that does not answer
  ///   QORIContainer: the class match alone makes S_OK).
  /// - E_FAIL: `compound` is a clip source (`*layout` untouched), or no member
  ///   qualifies (`*layout` set to null).
  /// - E_UNEXPECTED: `compound` is null (report at line 128) or `layout` is
  ///   null (report at line 129); `*layout` untouched.
  static HRESULT Get2DLAppliContFromCompound(QORIContainer* compound, QORIContainer** layout);

  /// Climbs from `context`, any object answering QORISpecObject (a feature),
  /// to its owning container, from there to that container's parent, the
  /// compound container, and runs Get2DLAppliContFromCompound on it.
  /// `layout` may be null: the container found is then given back at once.
  /// - S_OK: found; `*layout`, if given, holds it with one reference for the
  ///   caller.
  /// - S_FALSE: the compound lookup did not give S_OK (a clip-source compound,
  ///   no qualifying member); `*layout`, if given, set to null.
  /// - E_FAIL: the owning container is a clip source; `*layout` untouched.
  /// - E_UNEXPECTED, after a report "NULL handler", `*layout` untouched: the
  ///   context is null or not a QORISpecObject (line 92), has no owning
  ///   container (94), the owning container does not answer QORIAscendant
  ///   (98), or has no parent answering QORIContainer (101).
  static HRESULT Get2DLContFromApplicativeContext(QORBaseUnknown* context, QORIContainer** layout);

  /// The load state of the 2D-layout container found from `context` (see
  /// Get2DLContFromApplicativeContext): the container's QORIPersistStorage::
  /// IsLoaded code when it is not negative (S_OK loaded, S_FALSE not loaded).
  /// - E_FAIL: the owning container is a clip source, or no 2D-layout
  ///   container was found.
  /// - E_UNEXPECTED: `context` is null (report at line 46) or not a
  ///   QORISpecObject (report "NULL handler" at line 50); the context lookup
  ///   failed; the container found does not answer QORIPersistStorage;
  ///   IsLoaded gave a negative code.
  /// When the owning container's implementation is not of class "QORPrtCont",
  /// it reports "context is not in QORPrtCont" (line 54) and goes on. A
  /// context without owning container raises the platform's null-handle
  /// error (QORNullHandleError).
  static HRESULT Is2DLContLoaded(QORBaseUnknown* context);
};

#endif
