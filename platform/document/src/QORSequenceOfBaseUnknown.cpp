#include "QORSequenceOfBaseUnknown.h"

_SEQUENCE_QORBaseUnknown_ptr::_SEQUENCE_QORBaseUnknown_ptr() = default;
_SEQUENCE_QORBaseUnknown_ptr::~_SEQUENCE_QORBaseUnknown_ptr() = default;
_SEQUENCE_QORBaseUnknown_ptr::_SEQUENCE_QORBaseUnknown_ptr(const _SEQUENCE_QORBaseUnknown_ptr&) =
    default;
_SEQUENCE_QORBaseUnknown_ptr& _SEQUENCE_QORBaseUnknown_ptr::operator=(
    const _SEQUENCE_QORBaseUnknown_ptr&) = default;

int _SEQUENCE_QORBaseUnknown_ptr::Size() const { return static_cast<int>(entries_.size()); }

QORBaseUnknown* _SEQUENCE_QORBaseUnknown_ptr::operator[](int index) const {
  if (index < 0 || index >= Size()) return nullptr;
  return entries_[static_cast<std::size_t>(index)];
}

void _SEQUENCE_QORBaseUnknown_ptr::Append(QORBaseUnknown* entry) { entries_.push_back(entry); }

void _SEQUENCE_QORBaseUnknown_ptr::Reserve(int size) {
  if (size > 0) entries_.reserve(static_cast<std::size_t>(size));
}

void _SEQUENCE_QORBaseUnknown_ptr::Truncate(int size) {
  if (size >= 0 && size < Size()) entries_.resize(static_cast<std::size_t>(size));
}

void _SEQUENCE_QORBaseUnknown_ptr::RemoveAll() { entries_.clear(); }
