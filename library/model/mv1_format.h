// The library's own model file: the bytes "MV11", then one LZ block whose contents follow the
// magic to form the image. Every offset in the image counts from the magic's first byte and 0
// means none; records of a kind are chained by the offset of the next at +4. The reader and
// the writer (tools) share these offsets, sizes, packing bits and the packed-float rule.
#pragma once

#include <cstdint>

constexpr uint8_t MV1_MAGIC[4] = {'M', 'V', '1', '1'};

// Header fields (image offsets).
enum : int {
    MV1H_KEPT_8 = 8,
    MV1H_DRAW_MASK_BYTES = 16,
    MV1H_MATRIX_MASK_BYTES = 20,
    MV1H_DRAW_MASKS = 24,
    MV1H_MATRIX_MASKS = 28,
    MV1H_FRAME_COUNT = 32,
    MV1H_FRAMES = 36,
    MV1H_KEPT_40 = 40,
    MV1H_FRAME_REF_A = 44,
    MV1H_FRAME_REF_B = 48,
    MV1H_SKIN_REF_COUNT = 52,
    MV1H_SKIN_REFS = 56,
    MV1H_MATERIAL_COUNT = 60,
    MV1H_MATERIALS = 64,
    MV1H_TEXTURE_COUNT = 68,
    MV1H_TEXTURES = 72,
    MV1H_MESH_COUNT = 76,
    MV1H_MESHES = 80,
    MV1H_ATTACHMENT_COUNT = 84,
    MV1H_ATTACHMENTS = 88,
    MV1H_SKIN_COUNT = 92,
    MV1H_SKINS = 96,
    MV1H_SKIN_DATA_COUNT = 100,
    MV1H_SKIN_DATA = 104,
    MV1H_LIST_COUNT = 108,
    MV1H_LISTS = 112,
    MV1H_RIGID_VERTICES = 124,
    MV1H_FOUR_VERTICES = 128,
    MV1H_EIGHT_VERTICES = 132,
    MV1H_FREE_BYTES = 136,
    MV1H_POSITION_BYTES = 140,
    MV1H_NORMAL_COUNT = 144,
    MV1H_MESH_VERTEX_BYTES = 148,
    MV1H_FACE_COUNT = 152,
    MV1H_LIST_VERTEX_COUNT = 156,
    MV1H_INDEX_COUNT = 160,
    MV1H_KEPT_164 = 164,
    MV1H_KEPT_168 = 168,
    MV1H_STRING_BYTES = 172,
    MV1H_STRINGS = 176,
    MV1H_KEY_DATA_BYTES = 180,
    MV1H_KEY_SET_COUNT = 192,
    MV1H_KEY_SET_SIZE = 196,
    MV1H_KEY_SETS = 200,
    MV1H_ANIM_COUNT = 204,
    MV1H_ANIM_SIZE = 208,
    MV1H_ANIMS = 212,
    MV1H_ANIM_SET_COUNT = 216,
    MV1H_ANIM_SETS = 220,
    MV1H_SHAPE_HEADER = 240,
    MV1_HEADER_BYTES = 256,  // as written; a file's header reaches at least to byte 244
};

// Record sizes as written (a reader needs the fields it reads inside the image).
enum : int {
    MV1_FRAME_BYTES = 220,
    MV1_TEXTURE_BYTES = 44,
    MV1_MATERIAL_BYTES = 696,
    MV1_MESH_BYTES = 76,
    MV1_LIST_BYTES = 28,
    MV1_SKIN_BYTES = 84,
    MV1_ATTACHMENT_BYTES = 100,
    MV1_SHAPE_HEADER_BYTES = 64,
    MV1_SHAPE_BYTES = 28,
    MV1_SHAPE_MESH_BYTES = 28,
    MV1_SHAPE_VERTEX_BYTES = 28,
    MV1_KEY_SET_BYTES = 20,
    MV1_ANIM_BYTES = 28,
    MV1_ANIM_SET_BYTES = 48,
};

// The fields of the records (offsets from a record's start). Chained records carry the next
// one's offset at MV1_NEXT; the records other records name carry their own number.
enum : int {
    MV1_NEXT = 4,
    MV1_SKIN_DATA_BYTES = 8,  // a skin matrix's reference: a frame and its slot
    MV1_SKIN_REF_BYTES = 4,   // a frame's reference: a skin matrix's offset
};

// A frame.
enum : int {
    MV1FR_NAME = 8,
    MV1FR_NUMBER = 12,
    MV1FR_DRAW_RANGE = 16,    // a bit range (MV1RANGE_*) of the drawing's change masks
    MV1FR_MATRIX_RANGE = 32,  // a bit range of the matrices' change masks
    MV1FR_MESHES_BELOW = 48,
    MV1FR_FRAMES_BELOW = 52,
    MV1FR_PARENT = 56,
    MV1FR_FIRST_CHILD = 60,
    MV1FR_LAST_CHILD = 64,
    MV1FR_NEXT_SIBLING = 68,
    MV1FR_PREV_SIBLING = 72,
    MV1FR_TRANSLATION = 76,  // three floats
    MV1FR_SCALE = 88,        // three floats
    MV1FR_ROTATION = 100,    // three floats
    MV1FR_ROTATION_ORDER = 112,
    MV1FR_QUATERNION = 116,  // four floats
    MV1FR_FLAGS = 132,
    MV1FR_NO_CULL = 136,
    MV1FR_KEPT_140 = 140,
    MV1FR_KEPT_144 = 144,
    MV1FR_MESH_COUNT = 148,
    MV1FR_MESHES = 152,
    MV1FR_SKIN_RUN_COUNT = 156,  // the skin matrices that are this frame's bones
    MV1FR_SKIN_RUN = 160,
    MV1FR_SKIN_REF_COUNT = 164,  // the skin matrices its vertices use
    MV1FR_SKIN_REFS = 168,
    MV1FR_ATTACHMENT = 172,
    MV1FR_PACKING = 176,  // MV1F_* bits
    MV1FR_WEIGHTS = 178,  // the bone and weight pairs a position carries
    MV1FR_SMOOTHING_ANGLE = 180,
    MV1FR_KEPT_184 = 184,
    MV1FR_POSITION_COUNT = 188,
    MV1FR_NORMAL_COUNT = 192,
    MV1FR_POSITIONS = 196,  // the positions' packed data, then the normals'
    MV1FR_SHAPES = 216,     // its shape list (MV1SL_*), 0 none
};

// A bit range inside a frame.
enum : int {
    MV1RANGE_WORD = 0,   // the first word of the change array
    MV1RANGE_MASKS = 4,  // the offset of its first mask word
    MV1RANGE_FIRST_BIT = 8,
    MV1RANGE_WORD_COUNT = 12,
};

// A skin matrix (stored one after another).
enum : int {
    MV1SK_NUMBER = 12,
    MV1SK_MATRIX = 16,  // twelve floats
    MV1SK_USE_COUNT = 64,
    MV1SK_REFERENCE_COUNT = 68,
    MV1SK_REFERENCES = 72,  // the offset of its first MV1_SKIN_DATA_BYTES entry
};

// A texture.
enum : int {
    MV1TX_NAME = 8,
    MV1TX_COLOUR_PATH = 16,
    MV1TX_ALPHA_PATH = 20,
    MV1TX_BUMP = 24,
    MV1TX_BUMP_HEIGHT = 28,
    MV1TX_ADDRESS_U = 32,
    MV1TX_ADDRESS_V = 36,
    MV1TX_FILTER = 40,
};

// A material: four colours of four floats, then three groups of layers (a count, then up to the
// layers' maximum of MV1MA_LAYER_BYTES each: the texture and the blend).
enum : int {
    MV1MA_NAME = 8,
    MV1MA_NUMBER = 12,
    MV1MA_COLOURS = 16,  // diffuse, ambient, specular, emissive
    MV1MA_POWER = 80,
    MV1MA_DIFFUSE_LAYERS = 88,
    MV1MA_SPECULAR_LAYERS = 284,
    MV1MA_NORMAL_LAYERS = 480,
    MV1MA_LAYER_BYTES = 24,
    MV1MA_KEPT = 676,  // three words
    MV1MA_BLEND_MODE = 688,
    MV1MA_BLEND_PARAM = 692,
};

// An attachment.
enum : int {
    MV1AT_NAME = 8,
    MV1AT_NUMBER = 12,
    MV1AT_VALUES = 12,  // fifteen words, the number first
    MV1AT_FLOATS = 72,  // seven floats
};

// A mesh.
enum : int {
    MV1ME_NUMBER = 8,
    MV1ME_FRAME = 12,
    MV1ME_MATERIAL = 16,
    MV1ME_NEEDS_ALPHA = 20,
    MV1ME_KEPT = 28,             // four words
    MV1ME_VERTEX_DIFFUSE = 44,   // a byte
    MV1ME_VERTEX_SPECULAR = 45,  // a byte
    MV1ME_KEPT_48 = 48,
    MV1ME_LISTS = 52,          // its first triangle list
    MV1ME_VISIBLE = 56,        // a byte
    MV1ME_CULL_MODE = 57,      // a byte
    MV1ME_UV_SET_COUNT = 58,   // a byte
    MV1ME_UV_COMPONENTS = 59,  // a byte
    MV1ME_PACKING = 60,        // a byte of MV1M_* bits
    MV1ME_VERTEX_COUNT = 64,
    MV1ME_FACE_COUNT = 68,
    MV1ME_VERTICES = 72,  // the vertices' packed data
};

// A triangle list.
enum : int {
    MV1LI_NUMBER = 8,
    MV1LI_MESH = 12,
    MV1LI_KIND = 16,          // u16
    MV1LI_PACKING = 18,       // a byte of MV1L_* bits
    MV1LI_VERTEX_COUNT = 20,  // u16
    MV1LI_INDEX_COUNT = 22,   // u16
    MV1LI_DATA = 24,          // its bones or weights, vertex map and indices
};

// The shape header (MV1H_SHAPE_HEADER), its shapes, their meshes and their vertices, and a
// frame's shape list.
enum : int {
    MV1SH_SHAPE_COUNT = 8,
    MV1SH_SHAPES = 12,
    MV1SH_MESH_COUNT = 16,
    MV1SH_MESHES = 20,
    MV1SH_KEPT_40 = 40,
    MV1SH_VERTEX_STRIDE = 44,
    MV1SH_KEPT_48 = 48,  // four words
    MV1SP_NAME = 8,
    MV1SP_NUMBER = 12,
    MV1SP_FRAME = 16,
    MV1SP_MESH_COUNT = 20,
    MV1SP_MESHES = 24,
    MV1SM_NUMBER = 8,
    MV1SM_MESH = 12,
    MV1SM_VERTEX_COUNT = 20,
    MV1SM_VERTICES = 24,
    MV1SV_VERTEX = 0,
    MV1SV_POSITION = 4,  // three floats
    MV1SV_NORMAL = 16,   // three floats
    MV1SL_COUNT = 0,
    MV1SL_FIRST = 4,
    MV1_SHAPE_LIST_BYTES = 8,
};

// A key set (stored one after another).
enum : int {
    MV1KS_VALUE_KIND = 0,  // a byte
    MV1KS_TARGET = 1,      // a byte
    MV1KS_PACKING = 2,     // MV1K_* bits
    MV1KS_DATA = 4,
};

// An animation (stored one after another, MV1H_ANIM_SIZE bytes each).
enum : int {
    MV1AN_NUMBER = 0,
    MV1AN_SET = 4,
    MV1AN_FRAME = 8,
    MV1AN_VALUE = 12,
    MV1AN_WORD = 16,
    MV1AN_KEY_SET_COUNT = 20,
    MV1AN_KEY_SETS = 24,
};

// An animation set.
enum : int {
    MV1AS_NAME = 8,
    MV1AS_NUMBER = 12,
    MV1AS_TOTAL_TIME = 16,
    MV1AS_WORD = 20,
    MV1AS_ANIMS = 24,
    MV1AS_FLAGS = 44,  // a byte, its low two bits
};

// Frame packing bits (+176).
enum : uint16_t {
    MV1F_NORMALS_MASK = 3,  // 0 none, 1 s8 / 127, 2 s16 / 32767, 3 f32
    MV1F_QUANTISED = 4,     // positions as (min, scale) then u16 x min + scale u / 60000
    MV1F_NO_WEIGHTS = 8,
    MV1F_BONE_U16 = 0x10,
    MV1F_WEIGHT_U16 = 0x20,
};
constexpr float MV1_QUANTISE_STEPS = 60000.0f;
inline float QuantisedValue(float minimum, float scale, unsigned u) {
    return minimum + scale * (float)u / MV1_QUANTISE_STEPS;
}

// Mesh packing bits (+60).
enum : uint8_t {
    MV1M_POSITION_MASK = 3,      // position indices: 0 none (the vertex's own number), 1 u8, 2 u16, 3 u32
    MV1M_NORMAL_SHIFT = 2,       // normal indices in bits 2-3, the same coding
    MV1M_UV_U16 = 0x10,          // UVs as u16 / 65535
    MV1M_SHARED_COLOURS = 0x20,  // one diffuse and one specular colour for every vertex
};

// Triangle-list packing bits (+18): vertex indices in bits 0-1 (u8, u16, u32), triangle
// indices in bits 2-3 (u8, u16).
enum : uint8_t {
    MV1L_VERTEX_MASK = 3,
    MV1L_INDEX_SHIFT = 2,
};

// Key-set packing bits (+2).
enum : uint16_t {
    MV1K_ONE_KEY = 1,  // no count: one key, start 0, step 1, no timing
    MV1K_COUNT_U8 = 2,
    MV1K_COUNT_U16 = 4,
    MV1K_EVEN = 8,  // evenly spaced keys: a start and a step
    MV1K_START_U16 = 0x10,
    MV1K_NO_START = 0x20,
    MV1K_STEP_U16 = 0x40,
    MV1K_TIMES_PACKED = 0x80,    // a packed-float header and a u16 a key
    MV1K_VALUES_PACKED = 0x100,  // a u16 a component
    MV1K_ANGLE_SIGNED = 0x200,   // 2 pi u / 65535 - pi
    MV1K_ANGLE = 0x400,          // 2 pi u / 65535; neither: a packed-float header first
};

// A packed-float header: byte 0 the minimum (bit 7: 0; else bit 6 negative, bit 5 a negative
// exponent, bits 0-4 the exponent), byte 1 the step (low nibble l, high nibble h: l x 10^h for
// h below 8, l x 10^-(h - 8) above).
float PackedFloatMinimum(uint8_t byte);
float PackedFloatStep(uint8_t byte);
inline float PackedFloatValue(float minimum, float step, unsigned u) { return minimum + step * (float)u; }
// Key angles packed as u16: 2 pi u / 65535, less pi for the signed form.
inline float PackedAngle(unsigned u, bool isSigned) {
    const float pi = 3.14159265358979f;
    const float a = 2.0f * pi * (float)u / 65535.0f;
    return isSigned ? a - pi : a;
}
