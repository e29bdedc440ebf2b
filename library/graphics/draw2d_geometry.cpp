// Screen geometry of the 2D graph draws.
#include "library/graphics/draw2d_geometry.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// One full turn in radians.
const double kTwoPi = 6.283185307179586;
// Four degrees either side of each quarter turn.
const double kAxisWindow = 0.0698131700797732;
// The centres are 0, pi/2, pi, 3pi/2 and 2pi. 2pi is listed so that a reduced angle just under a
// full turn is still caught: 6.25 lies within the window of 6.283.
const double kAxisCentres[5] = {0.0, 1.5707963267948966, 3.141592653589793, 4.71238898038469, 6.283185307179586};

// Moves a corner into the area; its texture coordinates move with it by d / (scale x size).
void ClampCorner(SCREENVERTEX &v, const DRAWAREA &area, float uPerPixel, float vPerPixel) {
    // For example, a corner at x = -3 with fleft 0 and uPerPixel 1/256 moves to x = 0, and its u
    // rises by 3/256. The texture stays fixed to the screen, and only the part outside the area is
    // cut off.
    float cx = std::clamp(v.x, area.fleft, area.fright);
    float cy = std::clamp(v.y, area.ftop, area.fbottom);
    v.u += (cx - v.x) * uPerPixel;
    v.v += (cy - v.y) * vPerPixel;
    v.x = cx;
    v.y = cy;
}

// Positions within a hundredth of a pixel count as equal.
bool Near(float a, float b) { return std::fabs(a - b) <= 0.01f; }

// A value within 0.001 of an integer counts as whole: 4.9995 has the fraction 0.9995 and passes.
bool OnWholeNumber(float a) {
    float f = a - std::floor(a);
    return f < 0.001f || f > 0.999f;
}

}  // namespace

// The two triangles (TL, TR, BL) and (BR, BL, TR) share the BL-TR diagonal.
void QuadToTriangles(const SCREENVERTEX corner[4], SCREENVERTEX out[6]) {
    out[0] = corner[QUAD_TL];
    out[1] = corner[QUAD_TR];
    out[2] = corner[QUAD_BL];
    out[3] = corner[QUAD_BR];
    out[4] = corner[QUAD_BL];
    out[5] = corner[QUAD_TR];
}

// The edges are inclusive. True means that no corner needs clamping, so the placers can skip
// ClampCorner.
bool GraphInsideArea(int x1, int y1, int x2, int y2, const DRAWAREA &area) {
    return x1 >= area.left && y1 >= area.top && x2 <= area.right && y2 <= area.bottom;
}

void PlaceQuadPart(const QUADPART &part, int x, int y, bool inside, const DRAWAREA &area, SCREENVERTEX out[4]) {
    // The half-pixel shift puts texel centres on pixel centres under Direct3D 9's rasterisation
    // rules.
    const float ox = static_cast<float>(x) - 0.5f, oy = static_cast<float>(y) - 0.5f;
    for (int i = 0; i < 4; ++i) {
        const QUADCORNER &c = part.corner[i];
        out[i] = SCREENVERTEX{ox + c.x, oy + c.y, c.u, c.v};
        // At 1:1, one screen pixel is one texel, which is 1/textureWidth in u.
        if (!inside) ClampCorner(out[i], area, 1.0f / part.textureWidth, 1.0f / part.textureHeight);
    }
}

void PlaceStretchedPart(const QUADPART &part, int x1, int y1, int x2, int y2, int w, int h, bool inside,
                        const DRAWAREA &area, SCREENVERTEX out[4]) {
    // The difference is taken in 64 bits so that extreme ends cannot overflow. For example, x1 =
    // 10, x2 = 110 and w = 50 give sx = 2. With x2 < x1, sx is negative, which mirrors the draw.
    const float sx = static_cast<float>((int64_t)x2 - x1) / static_cast<float>(w);
    const float sy = static_cast<float>((int64_t)y2 - y1) / static_cast<float>(h);
    const float ox = static_cast<float>(x1) - 0.5f, oy = static_cast<float>(y1) - 0.5f;
    for (int i = 0; i < 4; ++i) {
        const QUADCORNER &c = part.corner[i];
        out[i] = SCREENVERTEX{ox + c.x * sx, oy + c.y * sy, c.u, c.v};
        // A pixel of clamping moves u by 1/(sx x textureWidth). A negative sx flips the sign, so
        // mirrored corners still gain texture coordinates that match.
        if (!inside) ClampCorner(out[i], area, 1.0f / (sx * part.textureWidth), 1.0f / (sy * part.textureHeight));
    }
}

bool IsNearAxisAngle(double angle) {
    // Reduced first, so that every whole number of turns tests alike.
    double a = std::fmod(angle, kTwoPi);
    // fmod keeps the sign of the angle, so -0.1 becomes about 6.18 before the windows are tested.
    if (a < 0) a += kTwoPi;
    for (double centre : kAxisCentres) {
        // The bounds are open: an angle exactly four degrees from a centre is not near.
        if (a > centre - kAxisWindow && a < centre + kAxisWindow) return true;
    }
    return false;
}

bool IsQuarterTurnAngle(double angle) {
    double a = std::fmod(angle, kTwoPi);
    if (a < 0) a += kTwoPi;
    // Only the pi/2 and 3pi/2 windows count, the ones where width and height swap on screen.
    return std::fabs(a - kAxisCentres[1]) < kAxisWindow || std::fabs(a - kAxisCentres[3]) < kAxisWindow;
}

bool SetupRotatedDraw(float x, float y, double scale, double angle, bool turn, int w, int h, int parts,
                      ROTATEDDRAW *d) {
    // The scale is compared after conversion to float, so a double too small for a float is
    // refused as well.
    if (static_cast<float>(scale) == 0.0f) return false;
    *d = ROTATEDDRAW{};
    d->width = w;
    d->height = h;
    // An angle of exactly 0 takes exact sine 0 and cosine 1, so an unrotated draw has no rounding
    // from sin and cos.
    if (angle == 0.0) {
        d->sine = 0.0f;
        d->cosine = 1.0f;
    } else {
        d->sine = static_cast<float>(std::sin(angle));
        d->cosine = static_cast<float>(std::cos(angle));
    }
    // The fraction is measured against trunc, so -2.5 has the fraction 0.5.
    const float fx = std::fabs(x - std::trunc(x)), fy = std::fabs(y - std::trunc(y));
    d->fractional = fx >= 0.00001f || fy >= 0.00001f;
    const bool wEven = w % 2 == 0, hEven = h % 2 == 0;
    const float halfW = static_cast<float>(w) * 0.5f, halfH = static_cast<float>(h) * 0.5f;
    // A fractional position keeps the exact centre and no half-pixel shift.
    if (d->fractional) {
        d->cx = halfW;
        d->cy = halfH;
        d->px = x;
        d->py = y;
    } else if (static_cast<float>(scale) == 1.0f) {
        // At scale 1 with both sides even, the centre is a whole pixel and the shift is
        // PlaceQuadPart's. For example, 64x32 at (100, 100) gives cx 32, cy 16 and px 99.5.
        if (wEven && hEven) {
            d->cx = static_cast<float>(w / 2);
            d->cy = static_cast<float>(h / 2);
            d->px = x - 0.5f;
            d->py = y - 0.5f;
        } else {
            // One even side keeps its edges on pixel boundaries by moving its centre.
            d->cx = halfW - (wEven ? 0.5f : 0.0f);
            d->cy = halfH - (hEven ? 0.5f : 0.0f);
            // For example, 63x32 gives cx 31.5 and cy 15.5 and places the centre at x itself. The
            // odd side's half-pixel centre already lands its edges on whole pixels.
            d->px = x;
            d->py = y;
        }
    } else {
        // Other scales use the exact centre with the same half-pixel shift as a 1:1 draw.
        d->cx = halfW;
        d->cy = halfH;
        d->px = x - 0.5f;
        d->py = y - 0.5f;
    }
    // Near-axis snapping applies only to an integer position with a nonzero angle and at least one
    // odd side.
    d->nearAxis = !d->fractional && angle != 0.0 && !(wEven && hEven) && IsNearAxisAngle(angle);
    // The turn flag negates the x scale only, which mirrors the graph about its vertical centre
    // line before the rotation.
    d->scaleX = static_cast<float>(turn ? -scale : scale);
    d->scaleY = static_cast<float>(scale);
    // Set only for a single-part graph at an integer position whose scale is not 1 or whose sides
    // are both odd.
    d->singlePartRule = parts == 1 && !d->fractional && (static_cast<float>(scale) != 1.0f || (!wEven && !hEven));
    // Worked out for every angle. PlaceRotatedPart reads it only for integer positions.
    d->quarterTurn = IsQuarterTurnAngle(angle);
    return true;
}

void PlaceRotatedPart(const QUADPART &part, const ROTATEDDRAW &d, SCREENVERTEX out[6]) {
    SCREENVERTEX c[4];
    for (int i = 0; i < 4; ++i) {
        const QUADCORNER &q = part.corner[i];
        const float dx = (q.x - d.cx) * d.scaleX, dy = (q.y - d.cy) * d.scaleY;
        // Screen = p + R(angle) x scale x (q - c). At angle pi/2 (cosine 0, sine 1), an offset dx
        // along the graph's x lands on screen y.
        c[i] = SCREENVERTEX{d.px + d.cosine * dx - d.sine * dy, d.py + d.sine * dx + d.cosine * dy, q.u, q.v};
    }
    QuadToTriangles(c, out);

    bool testX, testY;
    if (d.fractional) {
        // A fractional position tests both axes. A snap still needs an axis-parallel edge on a
        // whole number.
        testX = testY = true;
    } else {
        // Near a quarter or three-quarter turn the graph's height runs along x.
        const bool sideways = d.quarterTurn;
        // Only an odd screen-space extent is tested. An even one already puts its edges on half
        // pixels.
        testX = d.nearAxis && (sideways ? d.height : d.width) % 2 != 0;
        testY = d.nearAxis && (sideways ? d.width : d.height) % 2 != 0;
    }
    // The first vertex shares a coordinate with the third or the second: that edge is
    // axis-parallel. Only an edge on a whole number moves: there it would run through
    // pixel centres, while an edge already on a half pixel is where it belongs.
    const bool snapX = testX && (Near(out[0].x, out[2].x) || Near(out[0].x, out[1].x)) && OnWholeNumber(out[0].x);
    const bool snapY = testY && (Near(out[0].y, out[2].y) || Near(out[0].y, out[1].y)) && OnWholeNumber(out[0].y);
    // The shift is applied to all six vertices, so the part moves as a whole and keeps its shape.
    for (int i = 0; i < 6; ++i) {
        if (snapX) out[i].x -= 0.5f;
        if (snapY) out[i].y -= 0.5f;
    }
}

void RotatedDrawBounds(float x, float y, double scale, double angle, int w, int h, int *x1, int *y1, int *x2, int *y2) {
    // -w / 2 is integer division, done before the conversion: for w = 5, a = -2, so the corners
    // sit at -2 and 3.
    const double a = -w / 2, b = -h / 2;
    const double gx[4] = {a, w + a, a, w + a}, gy[4] = {b, b, h + b, h + b};
    const double s = std::sin(angle), c = std::cos(angle);
    double minX = 1e30, minY = 1e30, maxX = -1e30, maxY = -1e30;
    for (int i = 0; i < 4; ++i) {
        // Each corner is rotated about (x, y) and then scaled, the same transform as
        // PlaceRotatedPart without the centre rules. The 5-pixel margin that follows covers the
        // difference.
        const double sx = x + (c * gx[i] - s * gy[i]) * scale, sy = y + (s * gx[i] + c * gy[i]) * scale;
        minX = std::min(minX, sx);
        maxX = std::max(maxX, sx);
        minY = std::min(minY, sy);
        maxY = std::max(maxY, sy);
    }
    *x1 = SaturateToInt(minX - 5);
    *y1 = SaturateToInt(minY - 5);
    *x2 = SaturateToInt(maxX + 5);
    *y2 = SaturateToInt(maxY + 5);
}

void MapBilinear(const FREECORNERS &c, float gx, float gy, int w, int h, float *sx, float *sy) {
    // s and t run from 0 to 1 across the graph.
    const float s = gx / static_cast<float>(w), t = gy / static_cast<float>(h);
    // TL 0, TR 1, BR 2, BL 3.
    const float lx = c.x[0] + t * (c.x[3] - c.x[0]), ly = c.y[0] + t * (c.y[3] - c.y[0]);
    // Points are first found down the left edge (TL to BL) and the right edge (TR to BR), then
    // across between them by s. For example, gx = w and gy = 0 land on TR.
    const float rx = c.x[1] + t * (c.x[2] - c.x[1]), ry = c.y[1] + t * (c.y[2] - c.y[1]);
    *sx = lx + s * (rx - lx);
    *sy = ly + s * (ry - ly);
}

bool CornersFormParallelogram(const float x[4], const float y[4]) {
    const float topX = x[QUAD_TR] - x[QUAD_TL], topY = y[QUAD_TR] - y[QUAD_TL];
    const float bottomX = x[QUAD_BR] - x[QUAD_BL], bottomY = y[QUAD_BR] - y[QUAD_BL];
    const float leftX = x[QUAD_BL] - x[QUAD_TL], leftY = y[QUAD_BL] - y[QUAD_TL];
    const float rightX = x[QUAD_BR] - x[QUAD_TR], rightY = y[QUAD_BR] - y[QUAD_TR];
    // Each component may differ by less than one pixel. Outside that tolerance, a quad would
    // visibly bend the texture.
    return std::fabs(topX - bottomX) < 1.0f && std::fabs(topY - bottomY) < 1.0f && std::fabs(leftX - rightX) < 1.0f &&
           std::fabs(leftY - rightY) < 1.0f;
}

void BuildCornerGrid(const float x[4], const float y[4], const QUADPART &part,
                     SCREENVERTEX out[kCornerGridSide * kCornerGridSide]) {
    const QUADCORNER *q = part.corner;
    for (int row = 0; row < kCornerGridSide; ++row) {
        // With 8 vertices to a side, t steps by 1/7 from 0 to 1, which makes 64 vertices and 49
        // cells.
        const float t = static_cast<float>(row) / (kCornerGridSide - 1);
        for (int col = 0; col < kCornerGridSide; ++col) {
            const float s = static_cast<float>(col) / (kCornerGridSide - 1);
            auto lerp2 = [s, t](float tl, float tr, float bl, float br) {
                const float l = tl + t * (bl - tl), r = tr + t * (br - tr);
                return l + s * (r - l);
            };
            // The grid is row-major: vertex (row, col) is stored at row x 8 + col.
            out[row * kCornerGridSide + col] =
                SCREENVERTEX{lerp2(x[QUAD_TL], x[QUAD_TR], x[QUAD_BL], x[QUAD_BR]),
                             lerp2(y[QUAD_TL], y[QUAD_TR], y[QUAD_BL], y[QUAD_BR]),
                             lerp2(q[QUAD_TL].u, q[QUAD_TR].u, q[QUAD_BL].u, q[QUAD_BR].u),
                             lerp2(q[QUAD_TL].v, q[QUAD_TR].v, q[QUAD_BL].v, q[QUAD_BR].v)};
        }
    }
}

// Each triangle is mapped affinely from its own corner: the upper from TL along TR-TL and BL-TL,
// the lower from BR along BL-BR and TR-BR. For example, gx = w and gy = 0 on the upper triangle
// give c.x[1], and gx = 0 and gy = h on the lower give c.x[3].
void MapCornerAffine(const FREECORNERS &c, float gx, float gy, int w, int h, bool onUpperTriangle, float *sx,
                     float *sy) {
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    // TL 0, TR 1, BR 2, BL 3.
    if (onUpperTriangle) {
        *sx = c.x[0] + gx * (c.x[1] - c.x[0]) / fw + gy * (c.x[3] - c.x[0]) / fh;
        *sy = c.y[0] + gx * (c.y[1] - c.y[0]) / fw + gy * (c.y[3] - c.y[0]) / fh;
    } else {
        *sx = c.x[2] + (gx - fw) * (c.x[3] - c.x[2]) / -fw + (gy - fh) * (c.x[1] - c.x[2]) / -fh;
        *sy = c.y[2] + (gx - fw) * (c.y[3] - c.y[2]) / -fw + (gy - fh) * (c.y[1] - c.y[2]) / -fh;
    }
    *sx -= 0.5f;
    *sy -= 0.5f;
}

bool CornersAxisAligned(const int x[4], const int y[4]) {
    // Left and right edges share x, and top and bottom share y. A mirrored rectangle passes as
    // well.
    return x[0] == x[3] && x[1] == x[2] && y[0] == y[1] && y[3] == y[2];
}

// For example, 2^31 + 5 becomes 2^30 and -2^40 becomes -2^30.
int ClampToDrawReach(int64_t v) { return static_cast<int>(std::clamp(v, -kDrawReach, kDrawReach)); }

int SaturateToInt(double v) {
    // NaN is tested first, since clamp's comparisons would let it through to an int conversion
    // with no defined result.
    if (std::isnan(v)) return INT_MIN;
    return static_cast<int>(std::clamp(v, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// Without turn, drawX = x - sx, so source column sx lands at x: x 100 and sx 20 give 80. With
// turn, 100 + 20 + 30 - 64 = 86 for w 30 and graphWidth 64. The mirrored graph then spans 86 to
// 150, putting source columns 20 to 50 on 130 to 100.
void PartDrawPlacement(int x, int y, int sx, int sy, int w, int, int graphWidth, bool turn, int *drawX, int *drawY) {
    *drawX = ClampToDrawReach(turn ? (int64_t)x + sx + w - graphWidth : (int64_t)x - sx);
    *drawY = ClampToDrawReach((int64_t)y - sy);
}

void PartStretchedPlacement(int x1, int y1, int x2, int y2, int sx, int sy, int sw, int sh, int graphWidth,
                            int graphHeight, int *outX1, int *outY1, int *outX2, int *outY2) {
    const int minX = std::min(x1, x2), maxX = std::max(x1, x2);
    const int minY = std::min(y1, y2), maxY = std::max(y1, y2);
    // Real division: a destination smaller than the source must still scale. The products are
    // cut to whole pixels before they move the edge, as ints would be.
    const double kx = (static_cast<double>(maxX) - minX) / sw, ky = (static_cast<double>(maxY) - minY) / sh;
    const auto edge = [](int from, double k, double pixels, int sign) {
        // For example, dest 100 to 200, sw 50, sx 10 and graphWidth 100 give k = 2, so the edges
        // are 100 - 20 = 80 and 100 + 180 = 280. Source 10 to 60 then covers 100 to 200.
        return SaturateToInt(from + sign * std::trunc(k * pixels));
    };
    // A forward destination anchors at its low edge. A mirrored one anchors at its high edge with
    // the signs reversed, so the source still maps onto the destination.
    if (x2 >= x1) {
        *outX1 = edge(minX, kx, sx, -1);
        *outX2 = edge(minX, kx, (double)graphWidth - sx, 1);
    } else {
        *outX1 = edge(maxX, kx, sx, 1);
        *outX2 = edge(maxX, kx, (double)graphWidth - sx, -1);
    }
    if (y2 >= y1) {
        *outY1 = edge(minY, ky, sy, -1);
        *outY2 = edge(minY, ky, (double)graphHeight - sy, 1);
    } else {
        *outY1 = edge(maxY, ky, sy, 1);
        *outY2 = edge(maxY, ky, (double)graphHeight - sy, -1);
    }
}

DRAWAREA IntersectDrawArea(const DRAWAREA &area, int x1, int y1, int x2, int y2) {
    DRAWAREA r{};
    r.left = std::max(area.left, x1);
    r.top = std::max(area.top, y1);
    r.right = std::min(area.right, x2);
    r.bottom = std::min(area.bottom, y2);
    // When there is no overlap the area collapses to zero width or height and never turns
    // negative, which NarrowDrawArea tests as empty.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    // ClampCorner reads the float copies.
    r.fleft = static_cast<float>(r.left);
    r.ftop = static_cast<float>(r.top);
    r.fright = static_cast<float>(r.right);
    r.fbottom = static_cast<float>(r.bottom);
    return r;
}
