#ifndef Descriptors_h
#define Descriptors_h

// File descriptors as the POSIX implementations use them.

#include <unistd.h>

// Where the parent puts what it hands to an inspection's child: after the
// three standard streams, the channel, then the module's file. The child
// keeps these and closes every other descriptor.
inline constexpr int kChannelDescriptor = 3;
inline constexpr int kModuleFileDescriptor = 4;
// Where a fork that becomes a child holds the sandbox's rules until it
// enters them, and then closes them.
inline constexpr int kSandboxDescriptor = 5;

// A descriptor that is closed when it goes.
class Descriptor {
public:
  explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
  ~Descriptor() { Close(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return descriptor_; }
  void Close() {
    if (descriptor_ >= 0) close(descriptor_);
    descriptor_ = -1;
  }
  // No longer this object's to close.
  int Release() {
    const int descriptor = descriptor_;
    descriptor_ = -1;
    return descriptor;
  }

private:
  int descriptor_;
};

#endif
