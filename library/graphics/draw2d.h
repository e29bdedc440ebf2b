// The public graph draws: at a point, stretched, mirrored, rotated, a part of a graph,
// a part stretched, and on four free corners. 0 on success (also when the draw area
// hides everything), -1 on a bad handle, a failed blend-graph check or a missing device.
#pragma once

#include <kelmor/kelmor.h>

struct GRAPHENTRY;

// The software back ends: the copy and shape kernels over the graph's MEMIMG, installed by
// draw2d_software.cpp. Unset, a software graph's draw fails.
struct SOFTDRAWHOOKS {
    int (*blit)(GRAPHENTRY *graph, int x, int y, int transparent);
    int (*stretchBlit)(GRAPHENTRY *graph, int x1, int y1, int x2, int y2, int transparent);
    int (*rotated)(GRAPHENTRY *graph, int x, int y, double angle, double scale, int transparent, int turn);
    // Corners top-left, top-right, bottom-right, bottom-left.
    int (*corners)(GRAPHENTRY *graph, const int x[4], const int y[4], int transparent);
};
extern SOFTDRAWHOOKS g_softDrawHooks;
