// Small things every tool does with text: ASCII case, quotes, two-digit numbers.
#pragma once

#include <string>
#include <string_view>

namespace tarquel::text {

// The text with A-Z made a-z; every other byte as it is.
std::string Lower(std::string_view text);

// Whether the two are the same but for the case of A-Z, as Windows compares setting names.
bool SameName(std::string_view a, std::string_view b);

// The text between double quotes, as it is.
std::string Quoted(std::string_view text);

// 0 to 9 with a leading zero ("07"), larger numbers as they are.
std::string TwoDigits(int value);

// The text as a message may quote it, whatever it holds: printable ASCII as it is, every other
// byte as \xNN, and no more than `limit` characters of it, "..." after a cut.
std::string Escaped(std::string_view text, size_t limit = 40);

// Edits (insert, delete, change, swap two neighbours) between two names, case ignored.
size_t EditDistance(std::string_view a, std::string_view b);

}  // namespace tarquel::text
