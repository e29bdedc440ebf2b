// The rasteriser's triangle set-up: snapped corners, edge functions, attribute planes, mip levels.
#include "platform/d3d9/raster_internal.h"

namespace d3d9::raster {

namespace {

// A level's texels with the part the triangle samples decoded: the span of its coordinates,
// with a margin for filtering and rounding. Coordinates inside the texture keep every sample
// inside that span (perspective or not, a pixel's coordinates mix the corners'), but near an
// edge a filter reaches the rows at the other end where the address wraps (the columns too,
// where the stage's U address wraps: the whole width then); coordinates outside the texture
// take every row, or every column.
const uint32_t *SampledTexels(Texture *tex, int level, const RasterVertex *v[3], const StageSetup &st) {
    if (const uint32_t *ready = tex->DecodedTexels(level)) return ready;
    const int width = tex->levels[level]->image.width, height = tex->levels[level]->image.height;
    auto span = [&](int axis, float *low, float *high) {
        const float a = v[0]->tex[st.set][axis], b = v[1]->tex[st.set][axis], c = v[2]->tex[st.set][axis];
        *low = std::min(a, std::min(b, c));
        *high = std::max(a, std::max(b, c));
        return *low >= 0.0f && *high <= 1.0f;
    };
    float low, high;
    int left = 0, right = width;
    if (span(0, &low, &high)) {
        left = (int)std::floor(low * (float)width) - 2;
        right = (int)std::ceil(high * (float)width) + 2;
        if (st.addressU == D3DTADDRESS_WRAP && (left < 0 || right > width)) left = 0, right = width;
    }
    if (!span(1, &low, &high)) return tex->Texels(level, 0, height, left, right);
    const int top = (int)std::floor(low * (float)height) - 2, bottom = (int)std::ceil(high * (float)height) + 2;
    if (top < 0) tex->Texels(level, height + top, height, left, right);
    if (bottom > height) tex->Texels(level, 0, bottom - height, left, right);
    return tex->Texels(level, top, bottom, left, right);
}

// Texel-space derivatives of a stage's coordinates at the triangle's centre decide the level.
void ChooseLevels(const Pipeline &p, Triangle &t, const RasterVertex *v[3]) {
    double cx = (v[0]->x + v[1]->x + v[2]->x) / 3.0, cy = (v[0]->y + v[1]->y + v[2]->y) / 3.0;
    for (int i = 0; i < p.stageCount; ++i) {
        const StageSetup &st = p.stages[i];
        StageLevels &lv = t.levels[i];
        if (!st.sampled) continue;
        Texture *tex = st.texture;
        int w0 = tex->levels[0]->image.width, h0 = tex->levels[0]->image.height;
        int last = (int)tex->levels.size() - 1;
        int first = st.maxMip;
        auto linearFilter = [](DWORD f) { return f == D3DTEXF_LINEAR || f == D3DTEXF_ANISOTROPIC; };
        if ((first == last || st.mip == D3DTEXF_NONE) && linearFilter(st.min) == linearFilter(st.mag)) {
            // One level within reach (or no mip filter) and one filter either way: the level of
            // detail decides nothing.
            lv.linear = linearFilter(st.mag);
            lv.mipWeight = 0;
            lv.texels[0] = lv.texels[1] = SampledTexels(tex, first, v, st);
            lv.width[0] = lv.width[1] = tex->levels[first]->image.width;
            lv.height[0] = lv.height[1] = tex->levels[first]->image.height;
            continue;
        }
        const Plane &pu = t.planes[kTex + 2 * st.set], &pv = t.planes[kTex + 2 * st.set + 1];
        double dudx = pu.dx, dudy = pu.dy, dvdx = pv.dx, dvdy = pv.dy;
        if (t.perspective) {
            const Plane &pw = t.planes[kRhw];
            double w = pw.At(cx, cy);
            if (w <= 0) w = 1e-9;
            double u = pu.At(cx, cy) / w, vv = pv.At(cx, cy) / w;
            dudx = (pu.dx - u * pw.dx) / w;
            dudy = (pu.dy - u * pw.dy) / w;
            dvdx = (pv.dx - vv * pw.dx) / w;
            dvdy = (pv.dy - vv * pw.dy) / w;
        }
        double rx = std::hypot(dudx * w0, dvdx * h0), ry = std::hypot(dudy * w0, dvdy * h0);
        double rho = std::max(rx, ry);
        double lod = (rho > 0 ? std::log2(rho) : -100.0) + st.lodBias;
        // Past the chain's end (an infinite one included) the last level is taken; a level of
        // detail that is not a number magnifies the first.
        lod = std::min(lod, (double)(last - first + 1));
        bool minify = lod > 0.0;
        lv.linear = linearFilter(minify ? st.min : st.mag);
        int level0 = first, level1 = first;
        lv.mipWeight = 0;
        if (minify && st.mip == D3DTEXF_POINT) {
            level0 = level1 = std::min(last, first + (int)std::floor(lod + 0.5));
        } else if (minify && st.mip == D3DTEXF_LINEAR) {
            int base = (int)std::floor(lod);
            level0 = std::min(last, first + base);
            level1 = std::min(last, level0 + 1);
            lv.mipWeight = level0 == level1 ? 0 : (int)std::lround((lod - base) * 256.0);
        }
        int chosen[2] = {level0, level1};
        for (int k = 0; k < 2; ++k) {
            lv.texels[k] = SampledTexels(tex, chosen[k], v, st);
            lv.width[k] = tex->levels[chosen[k]]->image.width;
            lv.height[k] = tex->levels[chosen[k]]->image.height;
        }
    }
}

}  // namespace

bool SetupTriangle(const Pipeline &p, const RasterVertex *in[3], Triangle &t) {
    int64_t X[3], Y[3];
    for (int i = 0; i < 3; ++i) {
        float x = in[i]->x, y = in[i]->y;
        if (!(std::fabs(x) < 2097152.0f) || !(std::fabs(y) < 2097152.0f)) return false;
        X[i] = RoundToInt64((double)x * 256.0);
        Y[i] = RoundToInt64((double)y * 256.0);
    }
    int64_t cross = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
    if (cross == 0) return false;
    const RasterVertex *v[3] = {in[0], in[1], in[2]};
    if (cross < 0) {
        std::swap(v[1], v[2]);
        std::swap(X[1], X[2]);
        std::swap(Y[1], Y[2]);
    }
    for (int i = 0; i < 3; ++i) {
        int j = (i + 1) % 3;
        int64_t dx = X[j] - X[i], dy = Y[j] - Y[i];
        bool topLeft = dy < 0 || (dy == 0 && dx > 0);
        Edge &e = t.edges[i];
        e.a = -dy * 256;
        e.b = dx * 256;
        e.k0 = dy * X[i] - dx * Y[i] + (topLeft ? 1 : 0);
    }
    for (int i = 0; i < 3; ++i) t.X[i] = X[i], t.Y[i] = Y[i];
    int64_t minY = std::min({Y[0], Y[1], Y[2]}), maxY = std::max({Y[0], Y[1], Y[2]});
    t.top = std::max(p.clipTop, (int)FloorPixel(minY + 255));
    t.bottom = std::min(p.clipBottom, (int)FloorPixel(maxY) + 1);
    if (t.top >= t.bottom) return false;

    // Attribute planes from the snapped positions.
    double x0 = X[0] / 256.0, y0 = Y[0] / 256.0;
    double x1 = X[1] / 256.0 - x0, y1 = Y[1] / 256.0 - y0;
    double x2 = X[2] / 256.0 - x0, y2 = Y[2] / 256.0 - y0;
    double det = x1 * y2 - x2 * y1;
    const double invDet = 1.0 / det;
    t.perspective = !(v[0]->rhw == v[1]->rhw && v[1]->rhw == v[2]->rhw);
    std::fill(t.used, t.used + kSlots, false);
    t.used[kZ] = p.zTest || p.zWrite || p.fogTable != D3DFOG_NONE;
    t.used[kRhw] = t.perspective;
    bool gouraud = p.gouraud && !(v[0]->diffuse == v[1]->diffuse && v[1]->diffuse == v[2]->diffuse &&
                                  v[0]->specular == v[1]->specular && v[1]->specular == v[2]->specular);
    for (int k = 0; k < 4; ++k) {
        t.used[kDiffuse + k] = gouraud;
        t.used[kSpecular + k] = gouraud && p.specularRead;
    }
    for (int i = 0; i < p.stageCount; ++i) {
        if (!p.stages[i].sampled) continue;
        t.used[kTex + 2 * p.stages[i].set] = t.used[kTex + 2 * p.stages[i].set + 1] = true;
    }
    // Flat shading takes the first vertex of the primitive (the caller's first).
    t.flatDiffuse = Unpack(in[0]->diffuse);
    t.flatSpecular = Unpack(in[0]->specular);
    t.usedCount = 0;
    // Each corner's attribute values (times its rhw in perspective), then a plane per used slot.
    double a[3][kSlots];
    for (int i = 0; i < 3; ++i) {
        const RasterVertex &r = *v[i];
        const double m = t.perspective ? (double)r.rhw : 1.0;
        a[i][kZ] = r.z;
        a[i][kRhw] = r.rhw;
        if (t.used[kDiffuse])
            for (int k = 0; k < 4; ++k) a[i][kDiffuse + k] = (double)((r.diffuse >> (8 * k)) & 255) * m;
        if (t.used[kSpecular])
            for (int k = 0; k < 4; ++k) a[i][kSpecular + k] = (double)((r.specular >> (8 * k)) & 255) * m;
        for (int set = 0; set < 8; ++set)
            if (t.used[kTex + 2 * set]) {
                a[i][kTex + 2 * set] = (double)r.tex[set][0] * m;
                a[i][kTex + 2 * set + 1] = (double)r.tex[set][1] * m;
            }
    }
    for (int slot = 0; slot < kSlots; ++slot) {
        if (!t.used[slot]) continue;
        Plane &pl = t.planes[slot];
        double d1 = a[1][slot] - a[0][slot], d2 = a[2][slot] - a[0][slot];
        pl.dx = (d1 * y2 - d2 * y1) * invDet;
        pl.dy = (d2 * x1 - d1 * x2) * invDet;
        pl.origin = a[0][slot] - pl.dx * x0 - pl.dy * y0;
        t.usedList[t.usedCount++] = slot;
    }
    ChooseLevels(p, t, v);
    return true;
}

}  // namespace d3d9::raster
