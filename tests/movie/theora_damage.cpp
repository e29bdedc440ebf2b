#include "tests/movie/theora_damage.h"

#include <cstring>

#include "tools/oggwrite/ogg_write.h"

namespace {

using Bytes = std::vector<uint8_t>;

size_t BodyStart(const OggPageBytes &page) { return 27 + (size_t)page.bytes[26]; }
int Segments(const OggPageBytes &page) { return page.bytes[26]; }
uint8_t Lacing(const OggPageBytes &page, int i) { return page.bytes[27 + (size_t)i]; }
uint32_t Serial(const OggPageBytes &page) {
    uint32_t s;
    memcpy(&s, page.bytes.data() + 14, 4);
    return s;
}

// The Theora stream's beginning page: its index in the file, or -1.
int TheoraBeginning(const std::vector<OggPageBytes> &pages) {
    for (size_t i = 0; i < pages.size(); i++) {
        const OggPageBytes &p = pages[i];
        if ((p.bytes[5] & 2) && p.bytes.size() >= BodyStart(p) + 7 &&
            memcmp(&p.bytes[BodyStart(p)], "\x80theora", 7) == 0)
            return (int)i;
    }
    return -1;
}

int Bit(const uint8_t *p, int at) { return p[at >> 3] >> (7 - (at & 7)) & 1; }

}  // namespace

Bytes WithoutOggPage(const Bytes &file, int index) {
    std::vector<OggPageBytes> pages = SplitOggPages(file);
    if (index < 0 || index >= (int)pages.size()) return {};
    pages.erase(pages.begin() + index);
    return JoinOggPages(pages);
}

Bytes TheoraFrameOverTwoPages() {
    TheoraSpec spec;
    spec.width = 480;
    spec.height = 360;
    spec.frames = 6;
    spec.quality = 63;
    spec.keyframeInterval = 64;
    const std::vector<OggPageBytes> pages = SplitOggPages(EncodeOggTheora(spec));
    // Page 2 ends no packet (it holds the start of frame 0 only) and page 3 goes on with it.
    if (pages.size() < 5 || Segments(pages[2]) != 255 || Lacing(pages[2], 254) != 255 || !(pages[3].bytes[5] & 1))
        return {};
    return JoinOggPages(pages);
}

Bytes WithBrokenKeyframe(const Bytes &file, int frame) {
    std::vector<OggPageBytes> pages = SplitOggPages(file);
    const int first = TheoraBeginning(pages);
    if (first < 0) return {};
    const uint32_t serial = Serial(pages[(size_t)first]);
    int packet = 0;  // the packet that starts at the next segment
    bool starts = true;
    for (size_t i = (size_t)first; i < pages.size(); i++) {
        OggPageBytes &page = pages[i];
        if (Serial(page) != serial) continue;
        size_t at = BodyStart(page);
        for (int s = 0; s < Segments(page); s++) {
            const uint8_t lacing = Lacing(page, s);
            if (starts && packet == 3 + frame) {
                // Packet type and frame type (0, 0 for a keyframe), six bits of quality index and
                // up to two more after a set flag, then the three reserved bits.
                if (at + 3 > page.bytes.size()) return {};
                uint8_t *p = &page.bytes[at];
                if (Bit(p, 0) || Bit(p, 1)) return {};
                int bit = 8;
                for (int more = 0; more < 2 && Bit(p, bit++); more++) bit += 6;
                p[bit >> 3] |= (uint8_t)(0x80 >> (bit & 7));
                if (!ResealOggPage(page)) return {};
                return JoinOggPages(pages);
            }
            starts = lacing < 255;
            if (starts) packet++;
            at += lacing;
        }
    }
    return {};
}

Bytes WithCodedFrame(const Bytes &file, int across, int down) {
    std::vector<OggPageBytes> pages = SplitOggPages(file);
    const int first = TheoraBeginning(pages);
    if (first < 0) return {};
    OggPageBytes &page = pages[(size_t)first];
    if (page.bytes.size() < BodyStart(page) + 14) return {};
    // After the packet type, "theora" and three version bytes: the macroblocks across and down,
    // 16 bits each, high byte first.
    uint8_t *id = &page.bytes[BodyStart(page)];
    id[10] = (uint8_t)(across >> 8), id[11] = (uint8_t)across;
    id[12] = (uint8_t)(down >> 8), id[13] = (uint8_t)down;
    if (!ResealOggPage(page)) return {};
    return JoinOggPages(pages);
}
