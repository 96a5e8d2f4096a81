/*
 * Turns result codes and recorded demo calls into the text that a report shows.
 */
#include "DemoReport.h"

#include <cstdio>

std::string ResultCode(HRESULT code) {
  // The text needs 11 bytes: "0x", eight digits and the terminator. The cast gives %X the unsigned
  // value it expects, so E_FAIL prints as 0x80004005.
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
  return text;
}

std::string ResultName(HRESULT code) {
  switch (code) {
    case S_OK:
      return "S_OK";
    case S_FALSE:
      return "S_FALSE";
    case E_FAIL:
      return "E_FAIL";
    case E_UNEXPECTED:
      return "E_UNEXPECTED";
    default:
      return ResultCode(code);
  }
}

std::string CallText(const DemoCall& call) {
  std::string text = call.service + "(" + call.argument;
  if (call.outArgument) text += ", " + *call.outArgument;
  return text + ")";
}
