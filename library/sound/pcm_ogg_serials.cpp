// Ogg files joined from copies of one file (cat a.ogg a.ogg): every link after the first that
// reuses a serial number of an earlier link gets a serial of its own, as the reads hand its pages
// to vorbisfile, which would otherwise take the copies for one link whose length is the first's.
#include <ogg/ogg.h>

#include <cstring>

#include "library/base/memory.h"
#include "library/sound/pcm_readers.h"

namespace {

// Links looked at, and logical streams within one link (a link of music has one): a chain longer
// than this is left as it stands past it.
constexpr int32_t kMaxLinks = 256;
constexpr int32_t kMaxLinkStreams = 8;
constexpr int32_t kMaxPage = 27 + 255 + 255 * 255;

void PutLe32(uint8_t *p, uint32_t v) {
    for (int i = 0; i < 4; i++) p[i] = (uint8_t)(v >> (8 * i));
}

struct SERIALSCAN {
    uint32_t *earlier;  // final serials of the links before the current one
    int32_t earlierCount;
    uint32_t from[kMaxLinkStreams], to[kMaxLinkStreams];  // the current link's serials
    int32_t streamCount;
    uint32_t next;  // above every serial seen: where new ones are taken from
    OGGPAGEPATCH *patches;
    int32_t patchCount, patchRoom;
    uint8_t *page;  // kMaxPage bytes
};

bool Earlier(const SERIALSCAN *s, uint32_t serial) {
    for (int32_t i = 0; i < s->earlierCount; i++)
        if (s->earlier[i] == serial) return true;
    return false;
}

bool InLink(const SERIALSCAN *s, uint32_t serial) {
    for (int32_t i = 0; i < s->streamCount; i++)
        if (s->to[i] == serial) return true;
    return false;
}

// A serial for a new stream of the current link: its own, unless an earlier link or another
// stream of this link has it.
uint32_t LinkSerial(SERIALSCAN *s, uint32_t serial) {
    if (serial >= s->next) s->next = serial + 1;
    if (!Earlier(s, serial) && !InLink(s, serial)) return serial;
    uint32_t fresh;
    do { fresh = s->next++; } while (Earlier(s, fresh) || InLink(s, fresh));
    return fresh;
}

// The page at `at` (length bytes) read whole, its serial set and its checksum computed again;
// a page whose checksum was wrong stays as it is, for vorbisfile to pass over. 0, or -1 when
// the patch list cannot grow.
int AddPatch(const STREAMREF *st, SERIALSCAN *s, int64_t at, int32_t headerLength, int32_t length, uint32_t serial) {
    if (st->Seek(st->handle, (int)at, 0) != 0 || StreamReadBytes(st, s->page, length) != length) return 0;
    ogg_page og{};
    og.header = s->page;
    og.header_len = headerLength;
    og.body = s->page + headerLength;
    og.body_len = length - headerLength;
    const uint32_t stored = Le32(s->page + 22);
    ogg_page_checksum_set(&og);
    if (Le32(s->page + 22) != stored) return 0;
    PutLe32(s->page + 14, serial);
    ogg_page_checksum_set(&og);
    if (s->patchCount == s->patchRoom) {
        const int32_t room = s->patchRoom ? s->patchRoom * 2 : 64;
        void *grown = MEM_REALLOC(s->patches, sizeof(OGGPAGEPATCH) * (size_t)room);
        if (!grown) return -1;
        s->patches = (OGGPAGEPATCH *)grown;
        s->patchRoom = room;
    }
    OGGPAGEPATCH &p = s->patches[s->patchCount++];
    p.at = at;
    memcpy(p.serial, s->page + 14, 4);
    memcpy(p.checksum, s->page + 22, 4);
    return 0;
}

}  // namespace

int FindReusedOggSerials(const STREAMREF *st, OGGPAGEPATCH **patches, int32_t *count) {
    *patches = nullptr;
    *count = 0;
    const int64_t size = StreamSize(st);
    SERIALSCAN s{};
    s.earlier = (uint32_t *)MEM_ALLOC(sizeof(uint32_t) * kMaxLinks * kMaxLinkStreams);
    s.page = (uint8_t *)MEM_ALLOC(kMaxPage);
    int result = s.earlier && s.page ? 0 : -1;
    int32_t links = 0;
    bool lastBos = false;
    // The walk ends at the first bytes that are no whole page: what follows is vorbisfile's to
    // search, as it stands.
    for (int64_t at = 0; result == 0 && at + 27 <= size;) {
        uint8_t h[27 + 255];
        if (st->Seek(st->handle, (int)at, 0) != 0 || StreamReadBytes(st, h, 27) != 27 || memcmp(h, "OggS", 4) != 0 ||
            h[4] != 0)
            break;
        const int32_t headerLength = 27 + h[26];
        if (StreamReadBytes(st, h + 27, h[26]) != h[26]) break;
        int32_t length = headerLength;
        for (int i = 0; i < h[26]; i++) length += h[27 + i];
        if (at + length > size) break;
        const bool bos = (h[5] & 2) != 0;
        const uint32_t serial = Le32(h + 14);
        if (bos && !lastBos) {
            // A new link: the current one's serials are earlier ones from now on.
            if (++links > kMaxLinks) break;
            for (int32_t i = 0; i < s.streamCount; i++) s.earlier[s.earlierCount++] = s.to[i];
            s.streamCount = 0;
        }
        lastBos = bos;
        int32_t stream = -1;
        for (int32_t i = 0; i < s.streamCount; i++)
            if (s.from[i] == serial) stream = i;
        if (bos && stream < 0 && s.streamCount < kMaxLinkStreams) {
            stream = s.streamCount++;
            s.from[stream] = serial;
            s.to[stream] = LinkSerial(&s, serial);
        }
        if (stream >= 0 && s.to[stream] != serial) result = AddPatch(st, &s, at, headerLength, length, s.to[stream]);
        at += length;
    }
    MEM_FREE(s.earlier);
    MEM_FREE(s.page);
    st->Seek(st->handle, 0, 0);
    if (result != 0) {
        MEM_FREE(s.patches);
        return -1;
    }
    *patches = s.patches;
    *count = s.patchCount;
    return 0;
}

void PatchOggBytes(const OGGPAGEPATCH *patches, int32_t count, int64_t at, uint8_t *bytes, int32_t n) {
    // The first page whose checksum (its last changed byte) lies at or past `at`.
    int32_t lo = 0, hi = count;
    while (lo < hi) {
        const int32_t mid = (lo + hi) / 2;
        if (patches[mid].at + 26 <= at) lo = mid + 1;
        else hi = mid;
    }
    for (int32_t i = lo; i < count && patches[i].at + 14 < at + n; i++) {
        for (int k = 0; k < 4; k++) {
            const int64_t serialAt = patches[i].at + 14 + k - at, checksumAt = patches[i].at + 22 + k - at;
            if (serialAt >= 0 && serialAt < n) bytes[serialAt] = patches[i].serial[k];
            if (checksumAt >= 0 && checksumAt < n) bytes[checksumAt] = patches[i].checksum[k];
        }
    }
}
