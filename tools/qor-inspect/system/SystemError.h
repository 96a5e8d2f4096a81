#ifndef SystemError_h
#define SystemError_h

// What the system layer raises when the system refuses it: `what()` is the
// one line for standard error, without the program name. The layers above
// turn it into the failure of an inspection, and tell the cause by `Kind`.

#include <stdexcept>
#include <string>

class SystemError : public std::runtime_error {
public:
  enum class Kind {
    NotFound,  // no such file
    Refused,   // anything else the system would not do
  };
  SystemError(Kind kind, const std::string& message)
      : std::runtime_error(message), kind_(kind), reason_(message) {}
  // About one file: `what()` is "<subject> <reason>", and Reason() the
  // reason alone ("cannot be opened: Permission denied"), for a list that
  // names the file itself.
  SystemError(Kind kind, const std::string& subject, const std::string& reason)
      : std::runtime_error(subject + " " + reason), kind_(kind), reason_(reason) {}
  Kind Cause() const { return kind_; }
  const std::string& Reason() const { return reason_; }

private:
  Kind kind_;
  std::string reason_;
};

#endif
