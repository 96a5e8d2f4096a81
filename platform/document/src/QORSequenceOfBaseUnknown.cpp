/*
 * Keeps a growable list of interface pointers whose references are managed by its users.
 */
#include "QORSequenceOfBaseUnknown.h"

_SEQUENCE_QORBaseUnknown_ptr::_SEQUENCE_QORBaseUnknown_ptr() = default;
_SEQUENCE_QORBaseUnknown_ptr::~_SEQUENCE_QORBaseUnknown_ptr() = default;
_SEQUENCE_QORBaseUnknown_ptr::_SEQUENCE_QORBaseUnknown_ptr(const _SEQUENCE_QORBaseUnknown_ptr&) =
    default;
_SEQUENCE_QORBaseUnknown_ptr& _SEQUENCE_QORBaseUnknown_ptr::operator=(
    const _SEQUENCE_QORBaseUnknown_ptr&) = default;

void _SEQUENCE_QORBaseUnknown_ptr::Reserve(int size) {
  // A negative size would become huge as size_t, so it is ignored.
  if (size > 0) entries_.reserve(static_cast<std::size_t>(size));
}

// Only shortens; the caller must release dropped entries first, as ListMembersByInterface does.
void _SEQUENCE_QORBaseUnknown_ptr::Truncate(int size) {
  if (size >= 0 && size < Size()) entries_.resize(static_cast<std::size_t>(size));
}

void _SEQUENCE_QORBaseUnknown_ptr::RemoveAll() { entries_.clear(); }
