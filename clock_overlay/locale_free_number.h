// Decimal text and doubles, always with a point, whatever the C runtime's locale.
//
// Neither function reads the locale, allocates, or calls the C runtime's number conversions: a
// player whose Windows writes decimals with a comma gets the same clock as anyone else.
#pragma once

#include <stddef.h>

// What snprintf(dest, size, "%f", value) gives in the "C" locale, for every double: six decimals
// rounded from the value's exact binary expansion, ties to even. Never writes more than `size`
// bytes, and always ends the text with a NUL when `size` > 0.
void FormatDecimalF(char* dest, unsigned size, double value);

// What atof(text) gives in the "C" locale: the longest prefix strtod would read (decimal or
// hexadecimal, inf and nan included), 0.0 when there is none. Hexadecimal text and decimal text
// whose digits and power of ten are exact doubles are correctly rounded; other decimal text is
// within one unit in the last place of it.
double ParseDecimalAtof(const char* text);

// ParseDecimalAtof that also tells, in *length (when not null), how many characters of `text` the
// number took, leading whitespace included; 0 when there is no number.
double ParseDecimalPrefix(const char* text, size_t* length);
