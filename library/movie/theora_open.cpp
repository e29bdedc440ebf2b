// Opening a Theora stream (headers, the decode thread, the index, the first frame), closing it,
// and the page and packet reading both sides of the decoder share.
#include <cstring>
#include <new>

#include "library/base/log.h"
#include "library/base/memory.h"
#include "library/graphics/base_image.h"
#include "library/movie/theora_internal.h"

namespace {

// Bytes asked of the stream for each refill of libogg's sync buffer.
constexpr int kReadChunk = 4096;
// Entries added each time the page table or the keyframe table runs full.
constexpr int kTableGrowth = 1000;

// ogg_sync_buffer gives room for one chunk, the stream's Read fills part of it, and ogg_sync_wrote
// reports how much arrived. It returns 0 when no buffer came, at end of file or on a failed read,
// and ReadTheoraPage treats that as the end of the stream.
int ReadMore(THEORADEC *d) {
    char *buffer = ogg_sync_buffer(&d->codec->sync, kReadChunk);
    int n = buffer ? d->stream.Read(buffer, 1, kReadChunk, d->streamHandle) : 0;
    if (n <= 0) return 0;
    ogg_sync_wrote(&d->codec->sync, n);
    return n;
}

// Reads until three Theora headers are decoded: 0, or -1 with the log line for running out.
int ReadHeaders(THEORADEC *d) {
    THEORACODEC *c = d->codec;
    for (;;) {
        if (ReadTheoraPage(d, nullptr) == 0) {
            WriteLog("End of file while searching for codec headers.");
            return -1;
        }
        if (ogg_page_bos(&c->page)) {
            // Beginning pages come first: the first one whose packet is a Theora header is ours.
            if (c->streamReady) continue;
            // A trial stream state tests the page's first packet without touching a chosen stream.
            // On success c->stream takes it over as it is, so it is cleared only on failure.
            ogg_stream_state trial;
            ogg_stream_init(&trial, ogg_page_serialno(&c->page));
            ogg_stream_pagein(&trial, &c->page);
            ogg_packet p;
            if (ogg_stream_packetout(&trial, &p) == 1 && theora_decode_header(&c->info, &c->comment, &p) >= 0) {
                c->stream = trial;
                c->streamReady = 1;
                c->serial = ogg_page_serialno(&c->page);
                // The identification header is the first of the three Theora headers.
                c->headerCount = 1;
            } else {
                ogg_stream_clear(&trial);
            }
        } else if (c->streamReady && ogg_page_serialno(&c->page) == c->serial) {
            ogg_stream_pagein(&c->stream, &c->page);
        } else if (!c->streamReady) {
            return -1;  // past the beginning pages without a Theora stream
        }
        // Headers two and three may share a page or span several. This drains what the page
        // completed and reads another page when libogg has no packet yet (r == 0).
        while (c->streamReady && c->headerCount < 3) {
            int r = ogg_stream_packetout(&c->stream, &c->packet);
            if (r == 0) break;
            if (r < 0 || theora_decode_header(&c->info, &c->comment, &c->packet) < 0) return -1;
            c->headerCount++;
        }
        if (c->headerCount == 3) return 0;
    }
}

// Room for `needed` entries, grown by a thousand at a time; false (the table kept) when it cannot.
template <class T> bool Grow(T **table, int32_t *capacity, int32_t needed) {
    // With capacity 1000 and needed 1001, next is 2000 and entries 1000..1999 are zeroed. It grows
    // by one step per call, so callers ask for one entry beyond what they hold.
    if (needed <= *capacity) return true;
    int32_t next = *capacity + kTableGrowth;
    T *grown = (T *)MEM_REALLOC(*table, sizeof(T) * (size_t)next);
    if (!grown) return false;
    memset(grown + *capacity, 0, sizeof(T) * kTableGrowth);
    *table = grown;
    *capacity = next;
    return true;
}

// One pass over the whole file: the page table and the keyframe table; 0 / -1.
int IndexStream(THEORADEC *d) {
    THEORACODEC *c = d->codec;
    // Both tables start with a thousand zeroed entries.
    d->pages = (THEORAPAGE *)MEM_ALLOC_ZERO(sizeof(THEORAPAGE) * kTableGrowth);
    if (!d->pages) return WriteLog("Theora ページ情報格納用メモリの確保に失敗しました\n");
    d->pageCapacity = kTableGrowth;
    d->keyframes = (uint8_t *)MEM_ALLOC_ZERO(kTableGrowth);
    if (!d->keyframes) return WriteLog("Theora キーフレーム情報格納用メモリの確保に失敗しました\n");
    d->keyframeCapacity = kTableGrowth;

    // offset is where the current page starts in the file. Bytes libogg skipped before a page are
    // added first, then the page's length after it. Example: a 4200-byte page at 0 and 30 skipped
    // bytes put the next page at 4230.
    int64_t offset = 0, skipped = 0;
    int32_t frames = 0, headers = 0;
    for (int length; (length = ReadTheoraPage(d, &skipped)) > 0; offset += length) {
        offset += skipped;
        skipped = 0;
        // Pages of other logical streams still count toward the offset but get no entry.
        if (ogg_page_serialno(&c->page) != c->serial) continue;
        THEORAPAGE entry{};
        entry.offset = offset;
        entry.framesBefore = frames;
        entry.continued = ogg_page_continued(&c->page) ? 1 : 0;
        // This is taken before the page's packets are read, so a page that finishes the headers
        // and starts frames is judged by the headers seen before it.
        const bool afterHeaders = headers >= 3;
        // After the rewind, c->stream sees the header packets again. Here they are only counted,
        // not decoded.
        ogg_stream_pagein(&c->stream, &c->page);
        for (int r; (r = ogg_stream_packetout(&c->stream, &c->packet)) != 0;) {
            if (r < 0) {
                // A gap before this page: libogg drops the frame it would have completed, so
                // the page holds whole frames only, as a fresh read from it finds them.
                entry.continued = 0;
                continue;
            }
            if (IsTheoraHeaderPacket(c->packet)) {
                headers++;
                continue;
            }
            if (!Grow(&d->keyframes, &d->keyframeCapacity, frames + 1))
                return WriteLog("Theora キーフレーム情報格納用メモリの確保に失敗しました\n");
            const bool key = theora_packet_iskeyframe(&c->packet) == 1;
            // The keyframe table is indexed by frame number in stream order from 0.
            d->keyframes[frames++] = key ? 1 : 0;
            entry.keyframe |= key ? 1 : 0;
            entry.framesIn++;
        }
        // After the headers, every page gets an entry, even one that completes no frame.
        if (!afterHeaders && entry.framesIn == 0) continue;  // header pages
        if (!Grow(&d->pages, &d->pageCapacity, d->pageCount + 1))
            return WriteLog("Theora ページ情報格納用メモリの確保に失敗しました\n");
        d->pages[d->pageCount++] = entry;
    }
    // Only frames whose packets came out whole are counted. Packets lost in a hole are not.
    d->frameCount = frames;
    return 0;
}

int CopyPicture(THEORADEC *d) {
    const theora_info &ti = d->codec->info;
    d->width = (int32_t)ti.frame_width;
    d->height = (int32_t)ti.frame_height;
    d->offsetX = (int32_t)ti.offset_x;
    d->offsetY = (int32_t)ti.offset_y;
    // The decoder allocates for the coded frame, which a damaged header can make far larger than
    // the picture: it is held to what a graph can be before theora_decode_init runs.
    if (d->width <= 0 || d->height <= 0 || !ImageSizeAllowed(ti.width, ti.height) ||
        (uint32_t)d->offsetX + ti.frame_width > ti.width || (uint32_t)d->offsetY + ti.frame_height > ti.height)
        return -1;
    // 4:4:4 keeps full chroma; 4:2:2 halves it across; 4:2:0 halves it both ways.
    d->chromaShiftX = ti.pixelformat == OC_PF_444 ? 0 : 1;
    d->chromaShiftY = ti.pixelformat == OC_PF_420 ? 1 : 0;
    // Coded column offsetX + x lies in chroma column chromaX + ((x + chromaPhaseX) >>
    // chromaShiftX). Example: offsetX 3 with shift 1 gives phase 1 and chromaX 1, so picture
    // column 1 (coded column 4) reads chroma column 2.
    d->chromaPhaseX = d->offsetX & d->chromaShiftX;
    d->chromaPhaseY = d->offsetY & d->chromaShiftY;
    d->chromaX = d->offsetX >> d->chromaShiftX;
    d->chromaY = d->offsetY >> d->chromaShiftY;
    // A zero denominator gives rate 0, which the open refuses after indexing.
    d->frameRate = ti.fps_denominator ? (double)ti.fps_numerator / ti.fps_denominator : 0.0;
    return 0;
}

}  // namespace

// Returns the page's length once c->page holds a whole page, and 0 at end of stream. A negative
// pageseek result is bytes skipped while finding the next page; these are added to *skipped when
// it is given.
int ReadTheoraPage(THEORADEC *d, int64_t *skipped) {
    for (;;) {
        long r = ogg_sync_pageseek(&d->codec->sync, &d->codec->page);
        if (r > 0) return (int)r;
        if (r < 0) {
            if (skipped) *skipped += -r;
            continue;
        }
        if (ReadMore(d) == 0) return 0;
    }
}

// Fills c->packet with the Theora stream's next packet and returns 1, or 0 at end of file. Pages
// of other serials are read and dropped.
int ReadTheoraPacket(THEORADEC *d) {
    THEORACODEC *c = d->codec;
    for (;;) {
        int r = ogg_stream_packetout(&c->stream, &c->packet);
        if (r == 1) return 1;
        if (r < 0) continue;  // a hole: go on with the next whole packet
        do {
            if (ReadTheoraPage(d, nullptr) == 0) return 0;
        } while (ogg_page_serialno(&c->page) != c->serial);
        ogg_stream_pagein(&c->stream, &c->page);
    }
}

// Both libogg layers are reset so no bytes or partial packet from before the jump join pages read
// after it.
void RewindTheoraStream(THEORADEC *d, int64_t offset) {
    ogg_sync_reset(&d->codec->sync);
    ogg_stream_reset(&d->codec->stream);
    d->stream.Seek(d->streamHandle, (int)offset, 0);
}

THEORADEC *OpenTheoraDecoder(const STREAMFUNCS *stream, uintptr_t handle, int stockCount) {
    if (!stream || stockCount <= 0) return nullptr;
    char magic[4] = {};
    // The first four bytes must be the Ogg capture pattern. The stream is then rewound so header
    // reading starts at the file's start.
    if (stream->Read(magic, 1, 4, handle) != 4 || memcmp(magic, "OggS", 4) != 0) return nullptr;
    stream->Seek(handle, 0, 0);
    if (!g_yuvTables.built) BuildYuvToRgbTables();

    // Both blocks come zeroed, so every pointer, handle and count starts null or 0 and
    // CloseTheoraDecoder can run from any failure below. Placement new builds the atomics and the
    // mutex inside the library block.
    void *block = MEM_ALLOC_ZERO(sizeof(THEORADEC));
    THEORACODEC *codec = (THEORACODEC *)MEM_ALLOC_ZERO(sizeof(THEORACODEC));
    if (!block || !codec) {
        MEM_FREE(block);
        MEM_FREE(codec);
        WriteLog("Theora ムービーデコード処理用のメモリ確保に失敗しました\n");
        return nullptr;
    }
    THEORADEC *d = new (block) THEORADEC();
    d->codec = codec;
    d->stream = *stream;
    d->streamHandle = handle;
    // -1 means no current frame yet; the seek to frame 0 at the end sets it.
    d->currentFrame = -1;
    d->toppedEnd = -1;
    d->lastTarget = -1;
    d->lastDecoded = -1;
    // The thread is made idle: it waits until the index is built and the stream rewound.
    d->stopRequest = 1;
    d->state = THEORA_IDLE;
    ogg_sync_init(&codec->sync);
    theora_info_init(&codec->info);
    theora_comment_init(&codec->comment);

    if (ReadHeaders(d) != 0 || CopyPicture(d) != 0) {
        CloseTheoraDecoder(d);
        return nullptr;
    }
    d->wake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    d->changed = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (d->wake && d->changed) d->thread = CreateThread(nullptr, 0, TheoraDecodeThread, d, 0, &d->threadId);
    if (!d->thread) {
        WriteLog("Theora ムービーデコード用スレッドの作成に失敗しました\n");
        CloseTheoraDecoder(d);
        return nullptr;
    }
    // decoderReady is set only after success, so close calls theora_clear only on a decoder that
    // was initialized.
    if (theora_decode_init(&codec->decoder, &codec->info) != 0) {
        CloseTheoraDecoder(d);
        return nullptr;
    }
    codec->decoderReady = 1;
    // The header read moved through the file. Rewinding to 0 lets the index record every page at
    // its true offset from the start.
    RewindTheoraStream(d, 0);
    if (IndexStream(d) != 0) {
        CloseTheoraDecoder(d);
        return nullptr;
    }
    // A second rewind leaves libogg clean for the decode thread's first seek.
    RewindTheoraStream(d, 0);
    if (d->frameCount <= 0 || d->frameRate <= 0 || d->pageCount == 0) {
        WriteLog("Theora ムービーに再生できるフレームがありません\n");
        CloseTheoraDecoder(d);
        return nullptr;
    }
    if (AllocBaseImageXRGB8(d->width, d->height, &d->rgb) != 0) {
        WriteLog("Theora ムービーデコードフレームストック用画像バッファの確保に失敗しました\n");
        CloseTheoraDecoder(d);
        return nullptr;
    }
    // The stock starts zeroed: every entry unfilled and unpinned, with no plane blocks.
    d->stock = (THEORAFRAME *)MEM_ALLOC_ZERO(sizeof(THEORAFRAME) * (size_t)stockCount);
    if (!d->stock) {
        WriteLog("Theora ムービーデコードフレームストック用のメモリ確保に失敗しました\n");
        CloseTheoraDecoder(d);
        return nullptr;
    }
    d->stockCount = stockCount;
    // The seek ends the thread's idle wait and sets frame 0. The conversion then waits in
    // PinCurrent until frame 0 is stocked, so the RGB image holds the first picture unless its
    // packet did not decode or decoding stopped first.
    SeekTheoraFrame(d, 0);
    ConvertTheoraFrame(d, 1, 0);
    return d;
}

// The thread is ended and joined first, so nothing touches the stock, the codec or the stream
// while they are freed. The events are closed after it because the thread waits on wake.
int CloseTheoraDecoder(THEORADEC *d) {
    if (!d) return -1;
    if (d->thread) {
        d->endRequest = 1;
        SetEvent(d->wake);
        WaitForSingleObject(d->thread, INFINITE);
        CloseHandle(d->thread);
    }
    if (d->wake) CloseHandle(d->wake);
    if (d->changed) CloseHandle(d->changed);
    // stockCount is set only after the stock is allocated, so this loop does nothing when the
    // stock is absent.
    for (int i = 0; i < d->stockCount; i++) {
        MEM_FREE(d->stock[i].y);
        MEM_FREE(d->stock[i].u);
        MEM_FREE(d->stock[i].v);
    }
    MEM_FREE(d->stock);
    if (d->surface) d->surface->Release();
    MEM_FREE(d->pages);
    MEM_FREE(d->keyframes);
    if (d->rgb.pixels) FreeBaseImage(&d->rgb);
    THEORACODEC *c = d->codec;
    if (c->decoderReady) theora_clear(&c->decoder);
    if (c->streamReady) ogg_stream_clear(&c->stream);
    // The sync state, comment and info are initialized in the open before any path can reach
    // close, so they are cleared unconditionally.
    ogg_sync_clear(&c->sync);
    theora_comment_clear(&c->comment);
    theora_info_clear(&c->info);
    MEM_FREE(c);
    // The object was placement-built in a library block, so it is destroyed explicitly before its
    // block is freed.
    d->~THEORADEC();
    MEM_FREE(d);
    return 0;
}

int GetTheoraInfo(THEORADEC *d, THEORAINFO *out) {
    // Returns -1 for a null decoder or a null output; otherwise it copies the rate, count and
    // picture size and returns 0.
    if (!d || !out) return -1;
    out->frameRate = d->frameRate;
    out->frameCount = d->frameCount;
    out->width = d->width;
    out->height = d->height;
    return 0;
}
