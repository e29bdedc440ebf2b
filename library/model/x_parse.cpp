// X files: the object tree. A stack of open objects (the root first) takes objects, references and
// closing braces in turn; the members of each known object are read by its template's parser;
// unknown objects and template declarations are skipped whole. References are resolved after the
// whole body is read.
#include "library/base/log.h"
#include "library/base/memory.h"
#include "library/base/pathchar.h"
#include "library/base/strings.h"
#include "library/model/x_parse.h"

#include <cstring>

// clang-format off
const char *const XTEMPLATES[XT_SLOTS] = {
    "", "", "Coords2d", "Matrix4x4", "ColorRGBA", "ColorRGB", "Material", "TextureFilename", "MeshFace",
    "MeshTextureCoords", "MeshNormals", "MeshMaterialList", "IndexedColor", "MeshVertexColors", "Mesh",
    "FrameTransformMatrix", "Frame", "FloatKeys", "TimedFloatKeys", "AnimationKey", "AnimationOption", "Animation",
    "AnimationSet", "XSkinMeshHeader", "SkinWeights", "", "", "", "",
};
// clang-format on

int FindXTemplate(const char *name) {
    // Empty entries are skipped, so an empty or unlisted name never matches; the result is the
    // slot index in XTEMPLATES, or -1.
    for (int i = 0; i < XT_SLOTS; ++i)
        if (XTEMPLATES[i][0] != '\0' && std::strcmp(XTEMPLATES[i], name) == 0) return i;
    return -1;
}

namespace {

// Bytes of each template's data record (0: none).
size_t DataSize(int templateIndex) {
    // Templates that get no record here (Coords2d, Matrix4x4, the colour types, the unnamed slots)
    // still become objects in AddXObject, but with a null data pointer. FloatKeys and
    // TimedFloatKeys share one record type.
    switch (templateIndex) {
    case XT_MATERIAL: return sizeof(XMATERIAL);
    case XT_TEXTUREFILENAME: return sizeof(XTEXTUREFILENAME);
    case XT_MESHFACE: return sizeof(XMESHFACE);
    case XT_MESHTEXTURECOORDS: return sizeof(XMESHTEXTURECOORDS);
    case XT_MESHNORMALS: return sizeof(XMESHNORMALS);
    case XT_MESHMATERIALLIST: return sizeof(XMESHMATERIALLIST);
    case XT_INDEXEDCOLOR: return sizeof(XINDEXEDCOLORDATA);
    case XT_MESHVERTEXCOLORS: return sizeof(XMESHVERTEXCOLORS);
    case XT_MESH: return sizeof(XMESH);
    case XT_FRAMETRANSFORMMATRIX: return sizeof(XFRAMETRANSFORMMATRIX);
    case XT_FRAME: return sizeof(XFRAME);
    case XT_FLOATKEYS:
    case XT_TIMEDFLOATKEYS: return sizeof(XFLOATKEYS);
    case XT_ANIMATIONKEY: return sizeof(XANIMATIONKEY);
    case XT_ANIMATIONOPTION: return sizeof(XANIMATIONOPTION);
    case XT_ANIMATION: return sizeof(XANIMATION);
    case XT_ANIMATIONSET: return sizeof(XANIMATIONSET);
    case XT_XSKINMESHHEADER: return sizeof(XSKINMESHHEADER);
    case XT_SKINWEIGHTS: return sizeof(XSKINWEIGHTS);
    default: return 0;
    }
}

// Appends an entry to an object's reference list (growing it by XREF_GROWTH); 0 / -1 logged.
int AppendReference(XOBJECT *object, char *name, XOBJECT *resolved) {
    // One block holds three arrays of capacity entries: the name pointers, then the object
    // pointers, then the int32 places. refNames is the block's base, which is why it is the only
    // pointer freed.
    if (object->refCount == object->refCapacity) {
        // The capacity grows by a fixed step rather than doubling. For example, with a step of 8,
        // the ninth reference moves 8 entries into a 16-entry block.
        const int capacity = object->refCapacity + XREF_GROWTH;
        auto **block =
            static_cast<void **>(AllocMemBlock((sizeof(void *) * 2 + sizeof(int32_t)) * (size_t)capacity, nullptr, -1));
        if (!block) return WriteLogFmt("Load XFile : 間接参照用ポインタを格納するメモリ領域の確保に失敗しました");
        auto **names = reinterpret_cast<char **>(block);
        auto **objects = reinterpret_cast<XOBJECT **>(block + capacity);
        auto *places = reinterpret_cast<int32_t *>(block + 2 * capacity);
        if (object->refCount > 0) {
            std::memcpy(names, object->refNames, sizeof(char *) * (size_t)object->refCount);
            std::memcpy(objects, object->refObjects, sizeof(XOBJECT *) * (size_t)object->refCount);
            std::memcpy(places, object->refPlaces, sizeof(int32_t) * (size_t)object->refCount);
        }
        FreeMemBlock(object->refNames);
        object->refNames = names;
        object->refObjects = objects;
        object->refPlaces = places;
        object->refCapacity = capacity;
    }
    object->refNames[object->refCount] = name;
    object->refObjects[object->refCount] = resolved;
    // The place is the number of children the object held when the reference was read.
    // CollectXChildren uses it to put references back between children in file order.
    object->refPlaces[object->refCount] = object->childCount;
    ++object->refCount;
    return 0;
}

// Offset of a single-byte character in a token (pairs stepped over whole), or -1.
int FindInToken(const char *token, int length, char c) {
    for (int i = 0; i < length;) {
        // A Shift-JIS lead byte is stepped over together with its trail byte, because a trail byte
        // can equal '{' or '}' and must not be taken for a brace. A lead byte in the last position
        // is treated as a single byte.
        if (IsShiftJisLeadByte((uint8_t)token[i]) && i + 1 < length) {
            i += 2;
            continue;
        }
        if (token[i] == c) return i;
        ++i;
    }
    return -1;
}

// The logger's return value is passed on as the failure code, like the other log-and-return
// helpers.
int UnexpectedEnd() { return WriteLogFmt("予期しない EOF です"); }

// The steps shared by both forms once an object's template and name are known: add it, check the
// depth, step past its "{" and read its members.
int OpenObject(XPARSESTATE *s, XOBJECTLIST *list, XOBJECT **stack, int *depth, int templateIndex, const char *name,
               int nameLength) {
    // The name points into the file body and is not terminated, so a bounded, terminated copy is
    // made for the log messages.
    char shown[XTOKEN_BUFFER];
    CopyStringN(shown, name, nameLength < XTOKEN_BUFFER - 1 ? nameLength : XTOKEN_BUFFER - 1);
    // The object is linked into the list and under its parent before the depth check. A later
    // failure here still leaves it reachable for FreeXObjectTree.
    XOBJECT *object = AddXObject(list, templateIndex, name, nameLength, stack[*depth - 1]);
    if (!object)
        return WriteLogFmt("Load XFile : オブジェクト %s ( %s ) の追加に失敗しました", shown,
                           XTEMPLATES[templateIndex]);
    // The stack has XNEST_MAX entries, so a full stack cannot take one more open object.
    if (*depth >= XNEST_MAX) {
        WriteLogFmt("階層構造の限界数 %d を超えました", XNEST_MAX);
        return WriteLogFmt("Load XFile : オブジェクト %s ( %s ) のネストが深すぎます", shown,
                           XTEMPLATES[templateIndex]);
    }
    if (s->binary) {
        if (SkipXBinaryTo(s, XB_OBRACE) != 0) return UnexpectedEnd();
        // Binary codes are stepped over two bytes at a time, as ParseBinary does for every brace
        // code.
        s->position += 2;
    } else {
        if (SkipXTextUntil(s, "{") != 0) return UnexpectedEnd();
        s->position += 1;
    }
    // The object is pushed only after its "{" is consumed. Its members are then read with the
    // position just inside the braces, and a later closing brace pops it.
    stack[(*depth)++] = object;
    if (ParseXTemplateMembers(s, list, object) != 0)
        return WriteLogFmt("Load XFile : オブジェクト %s ( %s ) 解析中にエラーが発生しました", shown,
                           XTEMPLATES[templateIndex]);
    return 0;
}

// A closing brace at depth 1 would pop the root, so it is reported as an error against the root.
int StrayClose(XOBJECT *root) {
    return WriteLogFmt("Load XFile : オブジェクト %s ( %s ) 解析中にエラーが発生しました", root->name,
                       XTEMPLATES[root->templateIndex]);
}

int AddReferenceName(XOBJECTLIST *list, XOBJECT *current, const char *name, int length) {
    // The copy lives in the list's chain memory, which FreeXObjectTree releases in one step. It is
    // recorded with no target, and ParseXObjectTree resolves it by name after the whole body is
    // read.
    auto *copy = static_cast<char *>(AllocChainBlock((size_t)length + 1, &list->chain));
    if (!copy) return WriteLogFmt("Load XFile : 間接参照のオブジェクト名を保存するメモリ領域の確保に失敗しました");
    std::memcpy(copy, name, (size_t)length);
    return AppendReference(current, copy, nullptr);
}

int ParseText(XPARSESTATE *s, XOBJECTLIST *list, XOBJECT **stack, int *depth) {
    for (;;) {
        int start;
        const int length = ScanXToken(s, &start);
        // The end of the text ends the loop without error. ParseXObjectTree then checks that every
        // opened object was closed.
        if (length < 0) return 0;
        const char *token = s->body + start;
        XOBJECT *current = stack[*depth - 1];
        if (token[0] == '{') {
            // A reference: the name between the braces, cut where it touches the "}".
            s->position = start + 1;
            int nameStart;
            const int nameLength = ScanXToken(s, &nameStart);
            if (nameLength < 0) return UnexpectedEnd();
            const int cut = FindInToken(s->body + nameStart, nameLength, '}');
            // When the "}" is inside the name token, scanning resumes just past it. Otherwise the
            // next "}" is searched for and stepped over.
            if (cut >= 0) {
                s->position = nameStart + cut + 1;
            } else if (SkipXTextUntil(s, "}") != 0) {
                return UnexpectedEnd();
            } else {
                s->position += 1;
            }
            if (AddReferenceName(list, current, s->body + nameStart, cut >= 0 ? cut : nameLength) != 0) return -1;
            continue;
        }
        // Any token holding a '}' closes the current object. Scanning resumes just past that
        // brace, so what follows it in the same token is read again as new text.
        const int close = FindInToken(token, length, '}');
        if (close >= 0) {
            if (*depth == 1) return StrayClose(stack[0]);
            --*depth;
            s->position = start + close + 1;
            continue;
        }
        const int brace = FindInToken(token, length, '{');
        const int templateLength = brace >= 0 ? brace : length;
        int templateIndex = -1;
        // A template name too long for the buffer cannot match, so it falls through to the unknown
        // case.
        if (templateLength < XTOKEN_BUFFER) {
            char name[XTOKEN_BUFFER];
            std::memcpy(name, token, (size_t)templateLength);
            name[templateLength] = '\0';
            templateIndex = FindXTemplate(name);
        }
        if (templateIndex < 0) {
            // The position goes back to the token's start so that SkipXTextBlock passes the whole
            // unknown object or template declaration, braces included.
            s->position = start;
            if (SkipXTextBlock(s) != 0) return UnexpectedEnd();
            continue;
        }
        const char *name = "";
        int nameLength = 0;
        if (brace >= 0) {
            // For "Frame{", no name is read, and the position is left on the "{" for OpenObject.
            s->position = start + brace;
        } else {
            int nameStart;
            nameLength = ScanXToken(s, &nameStart);
            if (nameLength < 0) return UnexpectedEnd();
            // For "Frame {", the next token is the brace itself, so the object stays unnamed and
            // the position returns to that brace.
            if (s->body[nameStart] == '{') {
                nameLength = 0;
                s->position = nameStart;
            } else {
                // For "Frame name{", the name is cut at the brace. For "Frame name {", the whole
                // token is the name and the position is already past it.
                const int cut = FindInToken(s->body + nameStart, nameLength, '{');
                if (cut >= 0) {
                    nameLength = cut;
                    s->position = nameStart + cut;
                }
                name = s->body + nameStart;
            }
        }
        if (OpenObject(s, list, stack, depth, templateIndex, name, nameLength) != 0) return -1;
    }
}

int ParseBinary(XPARSESTATE *s, XOBJECTLIST *list, XOBJECT **stack, int *depth) {
    char token[XTOKEN_BUFFER];
    // Running out of bytes ends the loop. Unbalanced braces are caught by the depth check in
    // ParseXObjectTree.
    while (s->position < s->size) {
        const int code = PeekXBinaryCode(s);
        if (code < 0) return UnexpectedEnd();
        XOBJECT *current = stack[*depth - 1];
        if (code == XB_OBRACE) {
            s->position += 2;
            const int before = s->position;
            // Only a name token may follow a reference's opening brace. Its characters are taken
            // as starting six bytes into the token and running to where SkipXBinaryToken stops.
            if (PeekXBinaryCode(s) != XB_NAME || SkipXBinaryToken(s) != 0) return UnexpectedEnd();
            const int length = s->position - before - 6;
            if (AddReferenceName(list, current, s->body + before + 6, length) != 0) return -1;
            // Anything between the name and the closing brace of a reference is passed over.
            if (SkipXBinaryTo(s, XB_CBRACE) != 0) return UnexpectedEnd();
            s->position += 2;
            continue;
        }
        if (code == XB_CBRACE) {
            if (*depth == 1) return StrayClose(stack[0]);
            --*depth;
            s->position += 2;
            continue;
        }
        // A name that cannot be read, or one naming no known template, makes the whole block be
        // skipped.
        const int templateIndex = ReadXBinaryName(s, token, sizeof token) >= 0 ? FindXTemplate(token) : -1;
        if (templateIndex < 0) {
            if (SkipXBinaryBlock(s) != 0) return UnexpectedEnd();
            continue;
        }
        const char *name = "";
        int nameLength = 0;
        // An object name in the binary form is optional, and an unnamed object is stored with an
        // empty name.
        if (PeekXBinaryCode(s) == XB_NAME) {
            const int before = s->position;
            if (SkipXBinaryToken(s) != 0) return UnexpectedEnd();
            name = s->body + before + 6;
            nameLength = s->position - before - 6;
        }
        if (OpenObject(s, list, stack, depth, templateIndex, name, nameLength) != 0) return -1;
    }
    return 0;
}

// ---- the name index ------------------------------------------------------------------
// Objects by name: the first of each name in an open-addressed table, later ones chained behind
// it in file order, so that resolving references and finding frames by name stay linear in the
// file's size.

uint32_t HashName(const char *name) {
    // This is the 32-bit FNV-1a hash over the name's bytes.
    uint32_t h = 2166136261u;
    for (const uint8_t *p = reinterpret_cast<const uint8_t *>(name); *p; ++p) h = (h ^ *p) * 16777619u;
    return h;
}

// Linear probing returns either the slot holding the first object of that name or the empty slot
// where it would go. Termination relies on the table being kept at most half full.
XOBJECT **NameSlot(const XOBJECTLIST *list, const char *name) {
    uint32_t i = HashName(name) & list->nameMask;
    while (list->nameSlots[i] && std::strcmp(list->nameSlots[i]->name, name) != 0) i = (i + 1) & list->nameMask;
    return &list->nameSlots[i];
}

int BuildNameIndex(XOBJECTLIST *list) {
    // The slot count is the smallest power of two, at least 16, that is not below twice the object
    // count. For example, 20 objects give 40, which rounds up to 64 slots and a mask of 63.
    uint32_t slots = 16;
    while (slots < (uint32_t)list->count * 2u) slots <<= 1;
    // The table, then a tail per slot while it is filled.
    list->nameSlots = static_cast<XOBJECT **>(AllocMemBlockZero(sizeof(XOBJECT *) * 2 * (size_t)slots, nullptr, -1));
    if (!list->nameSlots) return WriteLogFmt("Load XFile : 間接参照用ポインタを格納するメモリ領域の確保に失敗しました");
    list->nameMask = slots - 1;
    // The second half of the block holds, for each slot, the last object chained so far. Appending
    // is therefore constant time, and same-name chains keep file order.
    XOBJECT **tails = list->nameSlots + slots;
    for (XOBJECT *o = list->first; o; o = o->nextGlobal) {
        XOBJECT **slot = NameSlot(list, o->name);
        XOBJECT *&tail = tails[slot - list->nameSlots];
        if (!*slot) *slot = o;
        else tail->nextSameName = o;
        tail = o;
    }
    return 0;
}

}  // namespace

XOBJECT *AddXObject(XOBJECTLIST *list, int templateIndex, const char *name, int nameLength, XOBJECT *parent) {
    // The name is stored right after the object in the same block, so freeing the object frees its
    // name.
    auto *object = static_cast<XOBJECT *>(AllocMemBlock(sizeof(XOBJECT) + (size_t)nameLength + 1, nullptr, -1));
    if (!object) {
        WriteLogFmt("Load XFile : オブジェクトのメモリ領域の確保に失敗しました");
        return nullptr;
    }
    // Only the object is zeroed. The name bytes are written below, with their terminator.
    std::memset(object, 0, sizeof *object);
    object->templateIndex = templateIndex;
    object->name = reinterpret_cast<char *>(object + 1);
    std::memcpy(object->name, name, (size_t)nameLength);
    object->name[nameLength] = '\0';
    object->parent = parent;
    if (list->last) list->last->nextGlobal = object;
    else list->first = object;
    list->last = object;
    ++list->count;
    if (parent) {
        if (parent->lastChild) parent->lastChild->nextSibling = object;
        else parent->firstChild = object;
        parent->lastChild = object;
        ++parent->childCount;
    }
    if (const size_t size = DataSize(templateIndex)) {
        object->data = AllocChainBlock(size, &list->chain);
        if (!object->data) return nullptr;
        *static_cast<XOBJECT **>(object->data) = object;
    }
    return object;
}

int ParseXObjectTree(const void *image, int size, XOBJECTLIST *list) {
    XPARSESTATE state;
    // The list must already hold the root object. It becomes the bottom of the stack, and
    // top-level objects become its children.
    if (!list->first || StartXParse(&state, image, size) != 0) return -1;
    XOBJECT *stack[XNEST_MAX];
    stack[0] = list->first;
    int depth = 1;
    const int result = state.binary ? ParseBinary(&state, list, stack, &depth) : ParseText(&state, list, stack, &depth);
    if (result != 0) return -1;
    // A depth other than 1 means some object was opened but never closed before the data ran out.
    if (depth != 1) return UnexpectedEnd();

    // References, resolved to the first object of the name in file order; the named object gets
    // the referring one as a resolved back-reference.
    if (BuildNameIndex(list) != 0) return -1;
    for (XOBJECT *o = list->first; o; o = o->nextGlobal) {
        for (int i = 0; i < o->refCount; ++i) {
            // Back-references added below carry an object and no name, so they are skipped even
            // when they are appended to the object being walked.
            if (o->refObjects[i] || !o->refNames[i]) continue;
            XOBJECT *found = *NameSlot(list, o->refNames[i]);
            if (!found) {
                WriteLogFmt("Load XFile : 間接参照が失敗しました");
                continue;
            }
            o->refObjects[i] = found;
            // The found object records the referring one as a back-reference. Its place is its
            // child count after parsing, so those entries come after all of its children.
            if (AppendReference(found, nullptr, o) != 0) return -1;
        }
    }
    return 0;
}

namespace {

// The object reference i stands for as a template: a name the file gives a frame and a material
// alike names the material in a material list, whichever of them comes first.
XOBJECT *ReferenceOf(const XOBJECT *object, int i, int templateIndex) {
    // A named reference holds the first object of its name. The same-name chain is walked to find
    // one of the wanted template. A back-reference has no name and only has its own template
    // checked.
    XOBJECT *o = object->refObjects[i];
    if (object->refNames[i])
        while (o && o->templateIndex != templateIndex) o = o->nextSameName;
    return o && o->templateIndex == templateIndex ? o : nullptr;
}

}  // namespace

void *FindXChild(int templateIndex, const XOBJECT *object) {
    // Held children are searched before references, so a child of the template wins even when a
    // reference to that template comes earlier in the file.
    for (const XOBJECT *c = object->firstChild; c; c = c->nextSibling)
        if (c->templateIndex == templateIndex) return c->data;
    for (int i = 0; i < object->refCount; ++i)
        if (XOBJECT *o = ReferenceOf(object, i, templateIndex)) return o->data;
    return nullptr;
}

int CollectXChildren(XOBJECT **out, int templateIndex, const XOBJECT *object) {
    // Children and references merged as the file gives them (a material list may name some
    // materials and hold others, and face indices count them in that order).
    int count = 0, r = 0, place = 0;
    // With a null out, the objects are only counted. A caller can size the array with one call and
    // fill it with a second.
    auto take = [&](XOBJECT *o) {
        if (!o) return;
        if (out) out[count] = o;
        ++count;
    };
    for (XOBJECT *c = object->firstChild;; c = c->nextSibling, ++place) {
        // A reference is emitted before the child whose place equals or exceeds its recorded
        // place. For example, with children A and B and a reference read after A (place 1), the
        // order is A, the reference, B. References left over when the children run out are emitted
        // last.
        for (; r < object->refCount && (!c || object->refPlaces[r] <= place); ++r)
            take(ReferenceOf(object, r, templateIndex));
        if (!c) break;
        if (c->templateIndex == templateIndex) take(c);
    }
    return count;
}

void *FindXObject(const XOBJECTLIST *list, int templateIndex, const char *name) {
    // The hashed index exists only after a successful ParseXObjectTree. Until then, the list is
    // searched in file order.
    if (list->nameSlots) {
        for (const XOBJECT *o = *NameSlot(list, name); o; o = o->nextSameName)
            if (o->templateIndex == templateIndex) return o->data;
        return nullptr;
    }
    for (const XOBJECT *o = list->first; o; o = o->nextGlobal)
        if (o->templateIndex == templateIndex && std::strcmp(o->name, name) == 0) return o->data;
    return nullptr;
}

void FreeXObjectTree(XOBJECTLIST *list) {
    XOBJECT *o = list->first;
    while (o) {
        XOBJECT *next = o->nextGlobal;
        // Freeing refNames releases all three reference arrays, because they share one block.
        FreeMemBlock(o->refNames);
        FreeMemBlock(o);
        o = next;
    }
    // The chain holds every data record and every copied reference name, and nameSlots also holds
    // the tail array. The list is then reset so that it can be freed or reused again.
    FreeChainBlocks(&list->chain);
    FreeMemBlock(list->nameSlots);
    *list = XOBJECTLIST{};
}
