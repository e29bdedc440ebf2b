// Drawing and measuring strings with a font handle.
#pragma once

#include <kelmor/kelmor.h>

#include <cstdint>

#include "library/graphics/memimg.h"
#include "platform/windef.h"

// Draws into `image` within `area` when drawFlag is 1, else only measures. Pen length, or -1.
int RenderFontString(int drawFlag, int x, int y, const char *text, uint32_t colour, MEMIMG *image, const RECT *area,
                     int font, uint32_t edgeColour, int byteCount, int vertical, SIZE *sizeOut);
int DrawTextOnTexturePath(int font, const char *text, int x, int y, uint32_t colour, uint32_t edgeColour, int vertical);
int DrawTextOnMemImgPath(int font, int y, int x, const char *text, uint32_t colour, uint32_t edgeColour, int vertical);
