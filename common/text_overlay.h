// One line of text on the game screen for the current frame.
#pragma once

#include <stdint.h>

// Draws `text` for this frame only, with the six text natives the game takes for one line, always
// in the same order: a caller that wants it seen draws it in every pass. `text` may hold the
// host's colour tokens ~g~, ~y~, ~r~ and must stay valid until the call returns.
void DrawTextLine(const char* text, float scale, int32_t centred, float x, float y);
