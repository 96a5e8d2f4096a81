#ifndef Utf8_h
#define Utf8_h

// UTF-8 as this layer's writers and readers take it: the well-formed
// sequences of Unicode's table 3-7 (no overlong form, no surrogate, nothing
// past U+10FFFF), and U+FFFD for each maximal part of an ill-formed one, as
// Unicode recommends and nlohmann's writer does.

#include <string>
#include <string_view>

// The bytes of the well-formed sequence that starts `text` (1 for ASCII),
// or, for an ill-formed one, those of its maximal part, negated: the
// bytes up to the one that cannot follow, which starts what comes next.
// `text` is not empty.
int Utf8SequenceAt(std::string_view text);

bool IsWellFormedUtf8(std::string_view text);

// `text` appended to `out` with each maximal ill-formed part as U+FFFD.
void AppendWellFormedUtf8(std::string& out, std::string_view text);

// U+FFFD, the replacement character, in UTF-8.
inline constexpr char kReplacementCharacter[] = "\xEF\xBF\xBD";

#endif
