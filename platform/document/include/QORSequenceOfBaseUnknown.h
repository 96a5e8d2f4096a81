#ifndef QORSequenceOfBaseUnknown_h
#define QORSequenceOfBaseUnknown_h

#include "QORPlatformExport.h"

#include <vector>

class QORBaseUnknown;

// A plain sequence of component pointers, read by int index, as the platform
// hands out member listings. It never takes or gives back a reference: who
// fills it says what its entries carry (QORIContainer::ListMembersByInterface
// puts one reference in every non-null entry, for the reader to give back).
// Destroying or clearing it releases nothing. Reading and appending are
// inline: a listing of many members is read once per member.
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp): the platform's name
class QOR_PLATFORM_API _SEQUENCE_QORBaseUnknown_ptr {
public:
  _SEQUENCE_QORBaseUnknown_ptr();
  ~_SEQUENCE_QORBaseUnknown_ptr();
  _SEQUENCE_QORBaseUnknown_ptr(const _SEQUENCE_QORBaseUnknown_ptr& other);
  _SEQUENCE_QORBaseUnknown_ptr& operator=(const _SEQUENCE_QORBaseUnknown_ptr& other);

  // Number of entries, null ones included.
  int Size() const { return static_cast<int>(entries_.size()); }
  // The entry at `index`; null for a null entry and for an index outside
  // 0 to Size() - 1.
  QORBaseUnknown* operator[](int index) const {
    return index >= 0 && index < Size() ? entries_[static_cast<std::size_t>(index)] : nullptr;
  }

  // Adds `entry` (null allowed) at the end.
  void Append(QORBaseUnknown* entry) { entries_.push_back(entry); }
  // Makes room for `size` entries, so that appending up to there cannot fail.
  void Reserve(int size);
  // Drops the entries from `size` on; nothing if there are not that many.
  void Truncate(int size);
  // Drops every entry.
  void RemoveAll();

private:
  std::vector<QORBaseUnknown*> entries_;
};

#endif
