#ifndef Descriptors_h
#define Descriptors_h

// Where the parent puts what it hands to an inspection's child: after the
// three standard streams, the channel, then the module's file. The child
// keeps these and closes every other descriptor.
inline constexpr int kChannelDescriptor = 3;
inline constexpr int kModuleFileDescriptor = 4;

#endif
