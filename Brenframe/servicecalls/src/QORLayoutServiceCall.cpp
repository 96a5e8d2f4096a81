/*
 * Carries out a described call through a table of service pointers, or spells it as source text;
 * each switch needs a case for every service.
 */
#include "QORLayoutServiceCall.h"

QORIContainer* QORUnsetContainer() {
  // A static object's address is non-null and the same on every call, so callers can compare
  // against it.
  static char mark;
  return reinterpret_cast<QORIContainer*>(&mark);
}

HRESULT QORCallLayoutService(const QORLayoutServices& services, QORLayoutServiceCall call,
                             QORBaseUnknown* argument, QORIContainer** out) {
  QORIContainer** const passed = call.passOut ? out : nullptr;
  switch (call.service) {
    case QORLayoutService::CompoundLookup:
      return services.compoundLookup(dynamic_cast<QORIContainer*>(argument), passed);
    case QORLayoutService::ContextLookup:
      return services.contextLookup(argument, passed);
    case QORLayoutService::LoadState:
      return services.loadState(argument);
  }
  // Reached only by a value outside the enumeration, since each enumerator returns above.
  return E_NOTIMPL;
}

const char* QORLayoutServiceName(QORLayoutService service) {
  switch (service) {
    case QORLayoutService::CompoundLookup:
      return "Get2DLAppliContFromCompound";
    case QORLayoutService::ContextLookup:
      return "Get2DLContFromApplicativeContext";
    case QORLayoutService::LoadState:
      return "Is2DLContLoaded";
  }
  return "?";
}

std::string QORLayoutServiceCallText(QORLayoutServiceCall call, const std::string& argument) {
  std::string text = std::string(QORLayoutServiceName(call.service)) + "(" + argument;
  // LoadState ignores passOut here, as the call itself does; a compound lookup without it ends in
  // ", nullptr)".
  if (call.service != QORLayoutService::LoadState) text += call.passOut ? ", &out" : ", nullptr";
  return text + ")";
}
