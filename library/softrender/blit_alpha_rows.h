// Vector rows of the 1:1 copy kernel for its commonest sprite: an alpha source drawn with the key
// test (alpha 0 skipped), without blend graph or tint; 32-bit plain (mode 0), added (2),
// subtracted (3) or multiplied (4), 16-bit plain, added or subtracted. The same bytes as the
// pixel rule.
#pragma once

#include <cstdint>

#include "library/softrender/copy_pixel.h"

namespace softrender {

struct ALPHAROWS {
    const uint8_t *src;
    uint8_t *dst;
    int32_t srcPitch, dstPitch;
    int32_t w, h;
};

// Whether these rows serve the call's settings.
bool AlphaRowsServe(const COPYSETUP &s);
void BlitAlphaRows(const COPYSETUP &s, const ALPHAROWS &rows);

}  // namespace softrender
