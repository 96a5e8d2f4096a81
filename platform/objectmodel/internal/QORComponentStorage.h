#ifndef QORComponentStorage_h
#define QORComponentStorage_h

// Inside the platform: the memory of components. A component is usually a
// heap block of its own; the components that a document makes one after
// another are laid out together instead, in blocks of the making thread,
// so that a walk over a document's members reads memory in order rather
// than hopping between the heap blocks of everything else each member
// allocates. Either way the component is freed by the platform's operator
// delete when its last reference goes, from any thread.

#include <cstddef>

namespace QORComponentStorage {

// Memory for a component of `size` bytes, aligned as new aligns it: laid
// out after the previous one when the calling thread asked for it
// (LayOutNextTogether), else a heap block of its own.
void* Allocate(std::size_t size);

// Gives back memory from Allocate.
void Free(void* memory) noexcept;

// The calling thread's next Allocate, and only that one, lays its
// component out after the previous one so made: what a document asks for
// each component it makes, and not for the parts that the component's
// constructor allocates in turn.
void LayOutNextTogether() noexcept;

}  // namespace QORComponentStorage

#endif
