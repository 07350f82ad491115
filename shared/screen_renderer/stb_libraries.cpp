// The font and PNG libraries the pictures are drawn and written with, compiled here once.
#define STB_TRUETYPE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "shared/screen_renderer/stb.h"
