// X files: the members of each known template, in the text form (one token per value, each member
// ended by its ";" or ",") and in the binary form (integer and float lists). Every count is
// checked against what is left of the body before anything is allocated for it, and every index
// against the table it points into.
#include "library/base/log.h"
#include "library/base/pathchar.h"
#include "library/base/strings.h"
#include "library/model/x_parse.h"

#include <charconv>
#include <cstring>

namespace {

// ---- text values -------------------------------------------------------------------------

// Past the member's ";" or ","; a "}" met first is left for the tree.
void EndMember(XPARSESTATE *s) {
    // A ";" or "," ends the member and is stepped over. A "}" is left in place so the tree parser
    // still finds the object's end. When none of the three is left, the position stays at the
    // body's end.
    if (SkipXTextUntil(s, ";,}") == 0 && s->body[s->position] != '}') ++s->position;
}

// Text form only: the integer, then its ";" or ",". For example, "3;" leaves the position just
// after the semicolon.
int TextInt(XPARSESTATE *s, int32_t *value) {
    if (ReadXInt(s, value) != 0) return -1;
    EndMember(s);
    return 0;
}

// The runtime's decimal conversion (a leading "+" allowed, trailing bytes ignored, 0 for none).
float ConvertFloat(const char *text, int length) {
    // std::from_chars does not take a leading "+", so it is skipped here. The parse stops at the
    // first byte that is not part of a number: "+1.5e2;" gives 150. A span with no number, or a
    // value out of range, gives 0.
    const char *end = text + length;
    if (text < end && *text == '+') ++text;
    double value = 0.0;
    if (std::from_chars(text, end, value).ec != std::errc()) value = 0.0;
    return (float)value;
}

int TextFloat(XPARSESTATE *s, float *value) {
    int start;
    // The token is taken as a span of the body, not copied into a token buffer, so a long number
    // is not refused for its length.
    const int length = ScanXToken(s, &start);
    if (length < 0) return -1;
    *value = ConvertFloat(s->body + start, length);
    EndMember(s);
    return 0;
}

// Stops at the first value that cannot be read. Values already read stay in out.
int TextFloats(XPARSESTATE *s, float *out, int64_t count) {
    for (int64_t i = 0; i < count; ++i)
        if (TextFloat(s, &out[i]) != 0) return -1;
    return 0;
}

// Whether `count` items of `values` values each can still stand in the body (each value takes a
// byte at least).
bool Fits(const XPARSESTATE *s, int64_t count, int64_t values) {
    // For example, 1000 vectors of 3 floats need 3000 bytes left; with 2000 left the count is
    // refused before any allocation. The product is computed in 64 bits, and a negative count
    // fails.
    return count >= 0 && count * values <= (int64_t)s->size - s->position;
}

// ---- binary values ------------------------------------------------------------------------

// Integers taken from consecutive integer lists (or single integers) as they come.
struct INTCURSOR {
    // The integer list being consumed; `next` is the index of its next unread element. A
    // zero-initialised cursor has an empty list, so its first read fetches a token.
    XBINLIST list;
    int32_t next;
};

int CursorInt(XPARSESTATE *s, INTCURSOR *c, int32_t *value) {
    // When the current list is used up, the next token supplies the value. A lone integer token is
    // returned directly without entering the list. An empty integer list makes the loop fetch
    // again. Leftover elements of a list stay in the cursor for the following reads.
    while (c->next >= c->list.count) {
        if (PeekXBinaryCode(s) == XB_INTEGER) return ReadXInt(s, value);
        if (ReadXBinaryList(s, XB_INTEGER_LIST, &c->list) != 0) return -1;
        c->next = 0;
    }
    *value = XBinaryInt(&c->list, c->next++);
    return 0;
}

int ReadInt(XPARSESTATE *s, INTCURSOR *c, int32_t *value) {
    // A single integer from either form. In text it comes from its own token; in binary it comes
    // from the cursor, so consecutive values may share one list.
    return s->binary ? CursorInt(s, c, value) : TextInt(s, value);
}

template <class T> T *Alloc(XOBJECTLIST *list, int64_t count, const char *failure) {
    // A count of zero still allocates one element, so a null result always means failure. The
    // message is logged only when one is given. Blocks live on the list's chain and are released
    // with it, never one by one.
    void *block = AllocChainBlock(sizeof(T) * (size_t)(count > 0 ? count : 1), &list->chain);
    if (!block && failure) WriteLogFmt("Load XFile : %s", failure);
    return static_cast<T *>(block);
}

// A float list of exactly `count` values into out; the messages name the template.
int BinaryFloats(XPARSESTATE *s, float *out, int64_t count, const char *what) {
    // The list must hold exactly `count` values. XBinaryFloat reads each element at the width the
    // list was written in.
    XBINLIST l;
    if (ReadXBinaryList(s, XB_FLOAT_LIST, &l) != 0) return WriteLogFmt("Load XFile : %s FloadList", what);
    if (l.count != count) return WriteLogFmt("Load XFile : %s Not %d ( %d )", what, (int)count, (int)l.count);
    for (int i = 0; i < l.count; ++i) out[i] = XBinaryFloat(&l, i);
    return 0;
}

// ---- faces -----------------------------------------------------------------------------

int TooManyCorners(int corners) {
    // Its result is what the face readers return as their failure.
    return WriteLogFmt("Load XFile : 一つの面で使用できる頂点数の最大数 %d を超えた面がありました( %d 個の頂点 )",
                       XFACE_CORNERS_MAX, corners);
}

// Faces of fewer than three corners are refused: the read-data takes polygons only.
bool FaceFits(int corners) { return corners >= 3; }

// A first capacity for `estimate` values, no more than the body has bytes left for.
int64_t FirstCapacity(const XPARSESTATE *s, int64_t estimate) {
    // For example, 100 faces estimated at 500 values with 300 bytes left gives 301. The +1 keeps
    // the capacity above zero.
    const int64_t left = (int64_t)s->size - s->position;
    return (estimate < left ? estimate : left) + 1;
}

// The face count and the faces, stored flat; indices are checked against `limit`.
int ReadFaces(XPARSESTATE *s, XOBJECTLIST *list, int32_t limit, int32_t *count, int32_t **faces, int32_t *tally,
              const char *failure) {
    *tally = 0;
    // The binary form holds everything in one integer list: the face count, then for each face its
    // corner count and its indices. For example, {2, 3,0,1,2, 4,0,2,3,1} has ten elements and
    // gives two faces.
    if (s->binary) {
        XBINLIST l;
        if (ReadXBinaryList(s, XB_INTEGER_LIST, &l) != 0 || l.count < 1) return -1;
        const int32_t n = XBinaryInt(&l, 0);
        // A cheap bound before allocating. Each face takes at least one element of the list.
        if (n < 0 || n > l.count) return -1;
        // `out` mirrors the list without its leading count, so element p of the list lands at
        // out[p - 1]. The example above needs nine slots.
        int32_t *out = Alloc<int32_t>(list, l.count - 1, failure);
        if (!out) return -1;
        int p = 1;
        for (int f = 0; f < n; ++f) {
            // The list ended before `n` faces were read.
            if (p >= l.count) return -1;
            const int32_t corners = XBinaryInt(&l, p);
            if (corners > XFACE_CORNERS_MAX) return TooManyCorners(corners);
            // The corner count must be at least three and its indices must fit in what is left of
            // the list.
            if (!FaceFits(corners) || corners > l.count - p - 1) return -1;
            out[p - 1] = corners;
            for (int k = 1; k <= corners; ++k) {
                const int32_t index = XBinaryInt(&l, p + k);
                // The limit is the number of vectors the faces point into: vertices for Mesh,
                // normals for MeshNormals.
                if (index < 0 || index >= limit) return -1;
                out[p - 1 + k] = index;
            }
            *tally += corners == 4 ? 2 : 1;
            // Steps past the corner count and its indices. Elements after the last face are never
            // read. The example's tally is 1 + 2 = 3.
            p += corners + 1;
        }
        *count = n;
        *faces = out;
        return 0;
    }
    int32_t n;
    // Each text face takes at least four values (a count and three indices), and each value at
    // least one byte.
    if (TextInt(s, &n) != 0 || !Fits(s, n, 4)) return -1;
    // Room for triangles and quads at first; a longer face moves the faces to a block twice as large.
    int64_t capacity = FirstCapacity(s, (int64_t)n * 5), used = 0;
    int32_t *out = Alloc<int32_t>(list, capacity, failure);
    if (!out) return -1;
    for (int f = 0; f < n; ++f) {
        int32_t corners;
        if (TextInt(s, &corners) != 0) return -1;
        if (corners > XFACE_CORNERS_MAX) return TooManyCorners(corners);
        if (!FaceFits(corners)) return -1;
        // For example, with capacity 9, 8 used and a five-corner face, 14 slots are needed, so the
        // capacity becomes 9 * 2 + 6 = 24. The old block stays on the chain and is freed with the
        // tree.
        if (used + corners + 1 > capacity) {
            capacity = capacity * 2 + corners + 1;
            int32_t *grown = Alloc<int32_t>(list, capacity, failure);
            if (!grown) return -1;
            std::memcpy(grown, out, sizeof(int32_t) * (size_t)used);
            out = grown;
        }
        out[used++] = corners;
        for (int k = 0; k < corners; ++k) {
            int32_t index;
            // Each index must fall inside [0, limit).
            if (TextInt(s, &index) != 0 || index < 0 || index >= limit) return -1;
            out[used++] = index;
        }
        *tally += corners == 4 ? 2 : 1;
    }
    *count = n;
    *faces = out;
    return 0;
}

// A count, then that many vectors of `width` floats (positions, normals, texture coordinates).
int ReadVectors(XPARSESTATE *s, XOBJECTLIST *list, int width, int32_t *count, float **out, const char *what,
                const char *failure) {
    // ReadXInt takes the count from a text token, a binary integer, or a one-element integer list.
    int32_t n;
    if (ReadXInt(s, &n) != 0) return -1;
    if (!s->binary) EndMember(s);
    // For example, 10 positions of width 3 need 30 bytes still in the body.
    if (!Fits(s, n, width)) return -1;
    float *values = Alloc<float>(list, (int64_t)n * width, failure);
    if (!values) return -1;
    // In binary, all n * width floats must come as one list of exactly that length. In text, each
    // value is its own member.
    if (s->binary ? BinaryFloats(s, values, (int64_t)n * width, what) : TextFloats(s, values, (int64_t)n * width))
        return -1;
    *count = n;
    *out = values;
    return 0;
}

// ---- templates ---------------------------------------------------------------------------

int ParseMaterial(XPARSESTATE *s, XMATERIAL *m) {
    // Eleven floats in file order: face colour 0-3, power 4, specular 5-7, emissive 8-10.
    float v[11];
    if (s->binary) {
        XBINLIST l;
        if (ReadXBinaryList(s, XB_FLOAT_LIST, &l) != 0) return WriteLogFmt("Load XFile : Material FloadList");
        if (l.count != 11) return WriteLogFmt("Load XFile : Material Not 11");
        for (int i = 0; i < 11; ++i) v[i] = XBinaryFloat(&l, i);
    } else if (TextFloats(s, v, 11) != 0) {
        return -1;
    }
    std::memcpy(m->face, v, sizeof m->face);
    m->power = v[4];
    std::memcpy(m->specular, v + 5, sizeof m->specular);
    std::memcpy(m->emissive, v + 8, sizeof m->emissive);
    return 0;
}

// One cursor for the whole face, so its count and indices may share an integer list. The indices
// are read without a limit here. The count is stored only after every index has been read.
int ParseMeshFace(XPARSESTATE *s, XMESHFACE *face) {
    INTCURSOR c{};
    int32_t corners;
    if (ReadInt(s, &c, &corners) != 0) return -1;
    if (corners > XFACE_CORNERS_MAX) return TooManyCorners(corners);
    if (!FaceFits(corners)) return -1;
    for (int k = 0; k < corners; ++k)
        if (ReadInt(s, &c, &face->indices[k]) != 0) return -1;
    face->count = corners;
    return 0;
}

// Vertices come first because the face reader checks each index against vertexCount.
int ParseMesh(XPARSESTATE *s, XOBJECTLIST *list, XMESH *mesh) {
    if (ReadVectors(s, list, 3, &mesh->vertexCount, &mesh->vertices, "Mesh",
                    "頂点座標を格納するメモリ領域の確保に失敗しました") != 0)
        return -1;
    return ReadFaces(s, list, mesh->vertexCount, &mesh->faceCount, &mesh->faces, &mesh->faceTally,
                     "頂点面情報を格納するメモリ領域の確保に失敗しました");
}

// The face indices here are checked against the normal count. The tally is not kept.
int ParseMeshNormals(XPARSESTATE *s, XOBJECTLIST *list, XMESHNORMALS *normals) {
    if (ReadVectors(s, list, 3, &normals->count, &normals->normals, "MeshNormals",
                    "法線を格納するメモリ領域の確保に失敗しました") != 0)
        return -1;
    int32_t tally;
    return ReadFaces(s, list, normals->count, &normals->faceCount, &normals->faces, &tally,
                     "法線面情報を格納するメモリ領域の確保に失敗しました");
}

int ParseTextureCoords(XPARSESTATE *s, XOBJECTLIST *list, XMESHTEXTURECOORDS *uvs) {
    return ReadVectors(s, list, 2, &uvs->count, &uvs->uv, "MeshTextureCorrds",
                       "UV座標を格納するメモリ領域の確保に失敗しました");
}

int BadMaterialIndex() { return WriteLogFmt("Load XFile : nMaterials より大きいマテリアルインデックスがありました"); }

// The binary form is one integer list: material count, index count, then the indices. For example,
// {2, 3, 0, 1, 1} gives three faces using materials 0, 1 and 1.
int ParseMaterialList(XPARSESTATE *s, XOBJECTLIST *list, XMESHMATERIALLIST *ml) {
    const char *failure = "マテリアルと面の関係情報を格納するメモリ領域の確保に失敗しました";
    if (s->binary) {
        XBINLIST l;
        if (ReadXBinaryList(s, XB_INTEGER_LIST, &l) != 0)
            return WriteLogFmt("Load XFile : MeshMaterialList IntergerList");
        if (l.count < 2) return -1;
        ml->materialCount = XBinaryInt(&l, 0);
        ml->indexCount = XBinaryInt(&l, 1);
        // The index count must fit in the list after its two leading elements.
        if (ml->materialCount < 0 || ml->indexCount < 0 || ml->indexCount > l.count - 2) return -1;
        if (!(ml->indices = Alloc<int32_t>(list, ml->indexCount, failure))) return -1;
        for (int i = 0; i < ml->indexCount; ++i) {
            ml->indices[i] = XBinaryInt(&l, i + 2);
            // With a material count of 0, every index is refused.
            if (ml->indices[i] < 0 || ml->indices[i] >= ml->materialCount) return BadMaterialIndex();
        }
    } else {
        if (TextInt(s, &ml->materialCount) != 0 || TextInt(s, &ml->indexCount) != 0) return -1;
        // Each text index takes at least one byte of the body.
        if (ml->materialCount < 0 || !Fits(s, ml->indexCount, 1)) return -1;
        if (!(ml->indices = Alloc<int32_t>(list, ml->indexCount, failure))) return -1;
        for (int i = 0; i < ml->indexCount; ++i) {
            if (TextInt(s, &ml->indices[i]) != 0) return -1;
            if (ml->indices[i] < 0 || ml->indices[i] >= ml->materialCount) return BadMaterialIndex();
        }
    }
    // Checked after the indices are read, so a list within the indices' range but over the maximum
    // still fails the whole object.
    if (ml->materialCount > XMESH_MATERIALS_MAX)
        return WriteLogFmt("Load XFile : メッシュのマテリアルの数( %d )が上限の %d を超えています", ml->materialCount,
                           XMESH_MATERIALS_MAX);
    return 0;
}

// A vertex number, then four floats. The vertex number is not checked here.
int ParseIndexedColor(XPARSESTATE *s, XINDEXEDCOLOR *colour) {
    if (ReadXInt(s, &colour->vertex) != 0) return -1;
    if (!s->binary) {
        EndMember(s);
        return TextFloats(s, colour->rgba, 4);
    }
    XBINLIST l;
    // In binary, the four colour values must be one float list of exactly four.
    if (ReadXBinaryList(s, XB_FLOAT_LIST, &l) != 0 || l.count != 4)
        return WriteLogFmt("Load XFile : IndexedColor FloadList");
    for (int i = 0; i < 4; ++i) colour->rgba[i] = XBinaryFloat(&l, i);
    return 0;
}

int ParseVertexColors(XPARSESTATE *s, XOBJECTLIST *list, XMESHVERTEXCOLORS *vc) {
    int32_t n;
    if (ReadXInt(s, &n) != 0) return -1;
    if (!s->binary) EndMember(s);
    // Each colour takes at least five values (vertex and four floats).
    if (!Fits(s, n, 5)) return -1;
    if (!(vc->colours = Alloc<XINDEXEDCOLOR>(list, n, "頂点カラーを格納するメモリ領域の確保に失敗しました"))) return -1;
    for (int i = 0; i < n; ++i)
        if (ParseIndexedColor(s, &vc->colours[i]) != 0) return -1;
    vc->count = n;
    return 0;
}

// Sixteen floats, stored in file order. In binary, either one list of 16 or four rows of four is
// accepted.
int ParseFrameMatrix(XPARSESTATE *s, XFRAMETRANSFORMMATRIX *fm) {
    if (!s->binary) return TextFloats(s, fm->m, 16);
    XBINLIST l;
    if (ReadXBinaryList(s, XB_FLOAT_LIST, &l) != 0) return WriteLogFmt("Load XFile : FrameTransformMatrix FloadList");
    if (l.count == 16) {
        for (int i = 0; i < 16; ++i) fm->m[i] = XBinaryFloat(&l, i);
        return 0;
    }
    if (l.count != 4) return WriteLogFmt("Load XFile : FrameTransformMatrix Not 16 ( %d )", (int)l.count);
    // Row 0 uses the list already read. Each later row must be a further list of four.
    for (int row = 0; row < 4; ++row) {
        if (row > 0 && ReadXBinaryList(s, XB_FLOAT_LIST, &l) != 0)
            return WriteLogFmt("Load XFile : FrameTransformMatrix MatrixLine No.%d FloadList", row);
        if (l.count != 4)
            return WriteLogFmt("Load XFile : FrameTransformMatrix MatrixLine No.%d Not 4 ( %d )", row, (int)l.count);
        for (int i = 0; i < 4; ++i) fm->m[row * 4 + i] = XBinaryFloat(&l, i);
    }
    return 0;
}

// A count and that many floats (FloatKeys), with a time before them for TimedFloatKeys.
int ParseFloatKeys(XPARSESTATE *s, XOBJECTLIST *list, XFLOATKEYS *keys, bool timed) {
    // The cursor is shared, so the time and the count may come in one integer list.
    INTCURSOR c{};
    if (timed && ReadInt(s, &c, &keys->time) != 0) return -1;
    // Each float takes at least one byte, so the count cannot pass what is left of the body.
    if (ReadInt(s, &c, &keys->count) != 0 || !Fits(s, keys->count, 1)) return -1;
    keys->values = Alloc<float>(list, keys->count,
                                timed ? "浮動小数点キーデータを格納するメモリ領域の確保に失敗しました"
                                      : "浮動小数点リストを格納するメモリ領域の確保に失敗しました");
    if (!keys->values) return -1;
    if (!s->binary) return TextFloats(s, keys->values, keys->count);
    XBINLIST l;
    // In binary, the values must be one float list of exactly `count` elements.
    if (ReadXBinaryList(s, XB_FLOAT_LIST, &l) != 0 || l.count != keys->count) return -1;
    for (int i = 0; i < l.count; ++i) keys->values[i] = XBinaryFloat(&l, i);
    return 0;
}

// Key type and key count, then for each key its time, its value count and its values. The cursor
// persists across keys, so leftover integers of one list feed the next reads.
int ParseAnimationKey(XPARSESTATE *s, XOBJECTLIST *list, XANIMATIONKEY *key) {
    INTCURSOR c{};
    if (ReadInt(s, &c, &key->keyType) != 0 || ReadInt(s, &c, &key->keyCount) != 0) return -1;
    const int32_t n = key->keyCount;
    // Each key needs at least a time and a count.
    if (!Fits(s, n, 2)) return -1;
    // One block holds the three per-key arrays of n entries each, back to back.
    int32_t *arrays =
        Alloc<int32_t>(list, (int64_t)n * 3, "アニメーションキーリストを格納するメモリ領域の確保に失敗しました");
    if (!arrays) return -1;
    key->times = arrays;
    key->valueCounts = arrays + n;
    key->valueStarts = arrays + 2 * n;
    const char *failure = "アニメーションキーの浮動小数点値を格納するメモリ領域の確保に失敗しました";
    // Four values per key at first. A key with more moves the values to a larger block, as in
    // ReadFaces.
    int64_t capacity = FirstCapacity(s, (int64_t)n * 4), used = 0;
    float *values = Alloc<float>(list, capacity, failure);
    if (!values) return -1;
    for (int k = 0; k < n; ++k) {
        int32_t count;
        if (ReadInt(s, &c, &key->times[k]) != 0 || ReadInt(s, &c, &count) != 0 || !Fits(s, count, 1)) return -1;
        if (used + count > capacity) {
            capacity = capacity * 2 + count;
            float *grown = Alloc<float>(list, capacity, failure);
            if (!grown) return -1;
            std::memcpy(grown, values, sizeof(float) * (size_t)used);
            values = grown;
        }
        if (s->binary) {
            XBINLIST l;
            if (ReadXBinaryList(s, XB_FLOAT_LIST, &l) != 0 || l.count != count) return -1;
            for (int i = 0; i < count; ++i) values[used + i] = XBinaryFloat(&l, i);
        } else if (TextFloats(s, values + used, count) != 0) {
            return -1;
        }
        key->valueCounts[k] = count;
        // For example, keys (0: 3 values) and (10: 3 values) give starts 0 and 3, 6 values in all,
        // and endTime 10.
        key->valueStarts[k] = (int32_t)used;
        used += count;
    }
    key->values = values;
    // The time of the last key as written, 0 when there are no keys.
    key->endTime = n > 0 ? key->times[n - 1] : 0;
    return 0;
}

int ParseAnimationOption(XPARSESTATE *s, XANIMATIONOPTION *option) {
    INTCURSOR c{};
    return ReadInt(s, &c, &option->open) != 0 || ReadInt(s, &c, &option->quality) != 0 ? -1 : 0;
}

// Three integers, from one list of three in binary or three text members.
int ParseSkinMeshHeader(XPARSESTATE *s, XSKINMESHHEADER *header) {
    int32_t v[3];
    if (s->binary) {
        XBINLIST l;
        if (ReadXBinaryList(s, XB_INTEGER_LIST, &l) != 0)
            return WriteLogFmt("Load XFile : XSkinMeshHeader IntergerList");
        if (l.count != 3) return WriteLogFmt("Load XFile : XSkinMeshHeader Not 3 ( %d )", (int)l.count);
        for (int i = 0; i < 3; ++i) v[i] = XBinaryInt(&l, i);
    } else {
        for (int i = 0; i < 3; ++i)
            if (TextInt(s, &v[i]) != 0) return -1;
    }
    // The conversion to 16 bits keeps only the low 16 bits: 65537 is stored as 1.
    for (int i = 0; i < 3; ++i) header->values[i] = (uint16_t)v[i];
    return 0;
}

// The bone name, a vertex count, the vertex indices, as many weights, then a 16-float matrix.
int ParseSkinWeights(XPARSESTATE *s, XOBJECTLIST *list, XSKINWEIGHTS *sw) {
    if (ReadXString(s, list, &sw->boneName) != 0) return -1;
    const char *vertexFailure =
        "スキンメッシュのウエイト値情報のターゲット頂点インデックスを格納するためのメモリ領域の確保に失敗しました";
    const char *weightFailure =
        "スキンメッシュのウエイト値情報のウエイト値を格納するためのメモリ領域の確保に失敗しました";
    if (s->binary) {
        XBINLIST l;
        if (ReadXBinaryList(s, XB_INTEGER_LIST, &l) != 0 || l.count < 1)
            return WriteLogFmt("Load XFile : SkinWeights TargetVertex IntegerList");
        const int32_t n = XBinaryInt(&l, 0);
        // The integer list must be exactly the count followed by that many vertices. The vertices
        // are not checked against a mesh here.
        if (n < 0 || (int64_t)n + 1 != l.count)
            return WriteLogFmt("Load XFile : SkinWeights TargetVertex Not %lld ( %d )", (long long)n + (n < 0 ? 0 : 1),
                               (int)l.count);
        if (!(sw->vertices = Alloc<int32_t>(list, n, vertexFailure))) return -1;
        for (int i = 0; i < n; ++i) sw->vertices[i] = XBinaryInt(&l, i + 1);
        XBINLIST w;
        if (ReadXBinaryList(s, XB_FLOAT_LIST, &w) != 0)
            return WriteLogFmt("Load XFile : SkinWeights WeightValue FloatList");
        // The float list holds the weights, then the matrix, so it has n + 16 elements.
        if ((int64_t)w.count != (int64_t)n + 16)
            return WriteLogFmt("Load XFile : SkinWeights WeightValue Not %lld ( %d )", (long long)n + 16, (int)w.count);
        if (!(sw->weights = Alloc<float>(list, n, weightFailure))) return -1;
        for (int i = 0; i < n; ++i) sw->weights[i] = XBinaryFloat(&w, i);
        for (int i = 0; i < 16; ++i) sw->matrix[i] = XBinaryFloat(&w, n + i);
        sw->count = n;
        return 0;
    }
    // In text, the string is followed by its own ";". The binary form has no separator.
    EndMember(s);
    int32_t n;
    // Each entry takes at least a vertex and a weight.
    if (TextInt(s, &n) != 0 || !Fits(s, n, 2)) return -1;
    if (!(sw->vertices = Alloc<int32_t>(list, n, vertexFailure))) return -1;
    if (!(sw->weights = Alloc<float>(list, n, weightFailure))) return -1;
    for (int i = 0; i < n; ++i)
        if (TextInt(s, &sw->vertices[i]) != 0) return -1;
    if (TextFloats(s, sw->weights, n) != 0 || TextFloats(s, sw->matrix, 16) != 0) return -1;
    sw->count = n;
    return 0;
}

}  // namespace

int ReadXString(XPARSESTATE *s, XOBJECTLIST *list, char **out) {
    int start, length;
    if (s->binary) {
        if (SkipXBinaryTo(s, XB_STRING) != 0) return -1;
        // The characters begin six bytes after the string token's start. The token's last two
        // bytes are not copied.
        start = s->position + 6;
        if (SkipXBinaryToken(s) != 0) return -1;
        length = s->position - start - 2;
    } else {
        // The bytes between the quotes, blanks included; an unclosed string is refused.
        if (SkipXTextUntil(s, "\"") != 0) return -1;
        start = s->position + 1;
        int p = start;
        // Shift-JIS pairs are stepped over whole, so a trail byte equal to a quote does not close
        // the string.
        while (p < s->size && s->body[p] != '"')
            p += IsShiftJisLeadByte((uint8_t)s->body[p]) && p + 1 < s->size ? 2 : 1;
        if (p >= s->size) return -1;
        length = p - start;
        // The position ends just past the closing quote.
        s->position = p + 1;
    }
    // One byte more than the characters, for the terminator.
    auto *copy = static_cast<char *>(AllocChainBlock((size_t)length + 1, &list->chain));
    if (!copy) {
        char shown[XTOKEN_BUFFER];
        // The log shows at most XTOKEN_BUFFER - 1 bytes of the string.
        CopyStringN(shown, s->body + start, length < XTOKEN_BUFFER - 1 ? length : XTOKEN_BUFFER - 1);
        return WriteLogFmt("Load XFile : 文字列 %s を格納するメモリ領域の確保に失敗しました", shown);
    }
    if (s->binary) {
        std::memcpy(copy, s->body + start, (size_t)length);
    } else {
        // Exporters write a backslash in a text string escaped, as two: it is read as one.
        const char *from = s->body + start;
        int n = 0;
        for (int i = 0; i < length;) {
            if (IsShiftJisLeadByte((uint8_t)from[i]) && i + 1 < length) {
                copy[n++] = from[i++];
                copy[n++] = from[i++];
            } else {
                const bool escaped = from[i] == '\\' && i + 1 < length && from[i + 1] == '\\';
                copy[n++] = from[i];
                i += escaped ? 2 : 1;
            }
        }
        // The copy is never longer than the source, so it fits in length + 1 bytes.
        copy[n] = '\0';
    }
    *out = copy;
    return 0;
}

int ParseXTemplateMembers(XPARSESTATE *s, XOBJECTLIST *list, XOBJECT *object) {
    // The data record AddXObject allocated for the template. The record type is chosen by
    // templateIndex.
    void *d = object->data;
    switch (object->templateIndex) {
    case XT_MATERIAL: return ParseMaterial(s, static_cast<XMATERIAL *>(d));
    case XT_TEXTUREFILENAME: {
        auto *t = static_cast<XTEXTUREFILENAME *>(d);
        if (ReadXString(s, list, &t->name) != 0) return -1;
        // The text form ends the member after the string.
        if (!s->binary) EndMember(s);
        return 0;
    }
    case XT_MESHFACE: return ParseMeshFace(s, static_cast<XMESHFACE *>(d));
    case XT_MESHTEXTURECOORDS: return ParseTextureCoords(s, list, static_cast<XMESHTEXTURECOORDS *>(d));
    case XT_MESHNORMALS: return ParseMeshNormals(s, list, static_cast<XMESHNORMALS *>(d));
    case XT_MESHMATERIALLIST: return ParseMaterialList(s, list, static_cast<XMESHMATERIALLIST *>(d));
    case XT_INDEXEDCOLOR: return ParseIndexedColor(s, &static_cast<XINDEXEDCOLORDATA *>(d)->colour);
    case XT_MESHVERTEXCOLORS: return ParseVertexColors(s, list, static_cast<XMESHVERTEXCOLORS *>(d));
    case XT_MESH: return ParseMesh(s, list, static_cast<XMESH *>(d));
    case XT_FRAMETRANSFORMMATRIX: return ParseFrameMatrix(s, static_cast<XFRAMETRANSFORMMATRIX *>(d));
    case XT_FLOATKEYS: return ParseFloatKeys(s, list, static_cast<XFLOATKEYS *>(d), false);
    case XT_TIMEDFLOATKEYS: return ParseFloatKeys(s, list, static_cast<XFLOATKEYS *>(d), true);
    case XT_ANIMATIONKEY: return ParseAnimationKey(s, list, static_cast<XANIMATIONKEY *>(d));
    case XT_ANIMATIONOPTION: return ParseAnimationOption(s, static_cast<XANIMATIONOPTION *>(d));
    case XT_XSKINMESHHEADER: return ParseSkinMeshHeader(s, static_cast<XSKINMESHHEADER *>(d));
    case XT_SKINWEIGHTS: return ParseSkinWeights(s, list, static_cast<XSKINWEIGHTS *>(d));
    // Templates with no members read here succeed without moving. Their children are read by the
    // tree parser.
    default: return 0;
    }
}
