// The font of the pictures, compiled into the program so that it draws the same everywhere.
#pragma once

#include <cstddef>

namespace tarquel::screen {

// The bytes of DejaVu Sans Bold (a TrueType file), valid for the program's whole run.
const unsigned char* EmbeddedFontData();
size_t EmbeddedFontSize();

}  // namespace tarquel::screen
