/*
 * Encodes interleaved float audio to Ogg Vorbis through libvorbis and libogg, and keeps the result
 * as a list of whole pages so that single pages can be changed afterwards. EncodeVorbisPages runs
 * the encoder and collects the pages, marking the header pages. EncodeOggVorbis joins those pages
 * into one buffer. SplitOggPages parses such a buffer back into pages and reads each granule
 * position. ResealOggPage rewrites a granule and recomputes the CRC so that an edited page stays
 * valid before JoinOggPages concatenates the pages again.
 */
#include "tools/oggwrite/ogg_write.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace {

// Frames handed to the encoder at a time.
constexpr size_t kChunkFrames = 4096;

void PutPage(std::vector<OggPageBytes> &out, const ogg_page &page, bool header) {
    out.push_back(PageBytes(page, header));
}

}  // namespace

OggPageBytes PageBytes(const ogg_page &page, bool header) {
    OggPageBytes p;
    // Header and body are copied into one owned buffer because libogg's ogg_page points into
    // stream storage that the next pageout or flush reuses.
    p.bytes.assign(page.header, page.header + page.header_len);
    p.bytes.insert(p.bytes.end(), page.body, page.body + page.body_len);
    p.granule = ogg_page_granulepos(&page);
    p.header = header;
    return p;
}

bool ResealOggPage(OggPageBytes &page, const int64_t *granule) {
    std::vector<uint8_t> &b = page.bytes;
    // An Ogg page header is 27 fixed bytes starting with "OggS", with the segment count at byte 26
    // and the segment table right after it.
    if (b.size() < 27 || b[0] != 'O' || b[1] != 'g' || b[2] != 'g' || b[3] != 'S') return false;
    const size_t headerLen = 27 + (size_t)b[26];
    if (b.size() < headerLen) return false;
    if (granule) {
        // The granule is stored little-endian at bytes 6 to 13, so granule 0x0102 gives b[6]=0x02,
        // b[7]=0x01 and zero in the rest.
        for (int i = 0; i < 8; i++) b[6 + i] = (uint8_t)((uint64_t)*granule >> (8 * i));
        page.granule = *granule;
    }
    // og points into page.bytes, so ogg_page_checksum_set writes the new CRC in place, covering
    // the changed granule.
    ogg_page og{};
    og.header = b.data();
    og.header_len = (long)headerLen;
    og.body = b.data() + headerLen;
    og.body_len = (long)(b.size() - headerLen);
    ogg_page_checksum_set(&og);
    return true;
}

std::vector<OggPageBytes> SplitOggPages(const std::vector<uint8_t> &file) {
    std::vector<OggPageBytes> pages;
    size_t at = 0;
    // Parsing stops at the first position without "OggS" or at a truncated page, and any bytes
    // after that are silently dropped.
    while (at + 27 <= file.size() && file[at] == 'O' && file[at + 1] == 'g' && file[at + 2] == 'g' &&
           file[at + 3] == 'S') {
        const size_t segments = file[at + 26];
        if (at + 27 + segments > file.size()) break;
        size_t length = 27 + segments;
        // Page length is the header plus the sum of the lacing values, so segments 255, 255 and 10
        // give 27+3+520 = 550.
        for (size_t i = 0; i < segments; i++) length += file[at + 27 + i];
        if (at + length > file.size()) break;
        OggPageBytes page;
        page.bytes.assign(file.begin() + (long)at, file.begin() + (long)(at + length));
        for (int i = 0; i < 8; i++) page.granule |= (int64_t)((uint64_t)file[at + 6 + i] << (8 * i));
        pages.push_back(std::move(page));
        at += length;
    }
    return pages;
}

std::vector<uint8_t> JoinOggPages(const std::vector<OggPageBytes> &pages) {
    std::vector<uint8_t> file;
    for (const OggPageBytes &page : pages) file.insert(file.end(), page.bytes.begin(), page.bytes.end());
    return file;
}

std::vector<uint8_t> EncodeOggVorbis(const float *samples, size_t frames, const OggSpec &spec) {
    return JoinOggPages(EncodeVorbisPages(samples, frames, spec));
}

std::vector<OggPageBytes> EncodeVorbisPages(const float *samples, size_t frames, const OggSpec &spec) {
    std::vector<OggPageBytes> out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    // An empty vector means the channel count is invalid or libvorbis rejected the rate or
    // quality.
    if (spec.channels <= 0 || vorbis_encode_init_vbr(&vi, spec.channels, spec.rate, spec.quality) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    for (const auto &[name, value] : spec.tags) vorbis_comment_add_tag(&vc, name.c_str(), value.c_str());
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, spec.serial);

    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page og;
    // The headers stand on pages of their own before the first audio page.
    while (ogg_stream_flush(&os, &og)) PutPage(out, og, true);

    const int channels = spec.channels;
    size_t at = 0;
    bool eos = false;
    while (!eos) {
        // For 10000 frames the chunks are 4096, 4096 and 1808, then 0; a zero-length write tells
        // libvorbis the input has ended.
        const size_t n = std::min(kChunkFrames, frames - at);
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float **buf = vorbis_analysis_buffer(&vd, (int)n);
            for (size_t i = 0; i < n; i++)
                for (int c = 0; c < channels; c++) buf[c][i] = samples[(at + i) * channels + c];
            vorbis_analysis_wrote(&vd, (int)n);
            at += n;
        }
        // Every finished block is analysed and its packets are queued in each pass, and a page is
        // emitted only when libogg judges one full.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) {
                    PutPage(out, og, false);
                    // The loop ends once libogg emits the page that carries the end-of-stream
                    // flag.
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
        // After the end was written nothing more comes: whatever is left goes out now.
        if (n == 0 && !eos) {
            while (ogg_stream_flush(&os, &og)) PutPage(out, og, false);
            eos = true;
        }
    }
    // Each init above is cleared here, whether the stream ended through the eos page or through
    // the final flush.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}
