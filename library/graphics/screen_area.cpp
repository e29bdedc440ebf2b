// The draw area of the current draw target.
#include "library/graphics/draw_area.h"
#include "library/graphics/graphics_state.h"
#include "library/graphics/screen.h"

// Builds an area holding the same edges twice, as integers and as floats, so left 10 gives both 10
// and 10.0f; nothing is ordered or clamped here.
DRAWAREA MakeDrawArea(int left, int top, int right, int bottom) {
    return DRAWAREA{left,
                    top,
                    right,
                    bottom,
                    static_cast<float>(left),
                    static_cast<float>(top),
                    static_cast<float>(right),
                    static_cast<float>(bottom)};
}
