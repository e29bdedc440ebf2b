// Writes the sound fuzz driver's corpus into a folder: MP3 music of the common bit and sample
// rates (lame, one second), the same frames inside WAVE files, a PCM, an IMA ADPCM, a Microsoft
// ADPCM and an Ogg Vorbis sound, WAVE files empty, piped and extensible, and files no reader
// takes; each whole, cut at a spread of lengths, with bytes
// changed (more in the headers, and in MP3 frame headers along the data), and WAVE files whose
// MP3 format block lies about the rate or the block size, chained Ogg Vorbis whose links differ or
// whose later links are damaged, and files joined as cat joins them (MP3 of two rates, copies of one
// Ogg Vorbis file).
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/ogg_fixture.h"
#include "fixtures/sound_fixtures.h"
#include "fuzz/corpus_files.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Offsets of the MP3 frame sync words (0xFF then three set bits) in the data.
std::vector<size_t> SyncWords(const Bytes &b) {
    std::vector<size_t> at;
    for (size_t i = 0; i + 1 < b.size(); i++)
        if (b[i] == 0xFF && (b[i + 1] & 0xE0) == 0xE0) at.push_back(i);
    return at;
}

}  // namespace

int main(int argc, char **argv) {
    const std::filesystem::path folder = CorpusFolder(argc, argv);
    if (folder.empty()) return 2;
    const std::string scratch = std::filesystem::temp_directory_path().string();
    std::vector<std::pair<std::string, Bytes>> sounds;
    for (const fixtures::Mp3Setting &s : fixtures::CommonMp3Settings()) {
        const std::string name = std::to_string(s.kbps) + "k-" + std::to_string(s.rate);
        const Bytes mp3 = fixtures::LameMp3(s, scratch, 1.0);
        if (mp3.empty()) {
            std::fprintf(stderr, "lame did not run\n");
            return 1;
        }
        sounds.push_back({name + ".mp3", mp3});
        sounds.push_back({name + "-mp3.wav", fixtures::Mp3InWave(mp3, s)});
    }
    const auto tone = fixtures::Tone(11025, 2, 22050);
    sounds.push_back({"pcm.wav", fixtures::PcmWave(tone, 2, 22050)});
    sounds.push_back({"ima.wav", fixtures::CodedWave(0x11, fixtures::EncodeIma(tone, 2, 1024), 2, 22050)});
    sounds.push_back({"msadpcm.wav", fixtures::CodedWave(2, fixtures::EncodeMsAdpcm(tone, 2, 1024), 2, 22050)});
    sounds.push_back({"vorbis.ogg", fixtures::EncodeOgg(tone, 2, 22050)});
    // WAVE files with no data, and written to a pipe (sizes 0), with and without data.
    const Bytes pcmWave = fixtures::PcmWave(tone, 2, 22050), emptyWave = fixtures::PcmWave({}, 2, 22050);
    sounds.push_back({"empty.wav", emptyWave});
    sounds.push_back({"piped-empty.wav", fixtures::PipedWave(emptyWave)});
    sounds.push_back({"piped.wav", fixtures::PipedWave(pcmWave)});
    // Files no reader takes that the MP3 frame search reads through whole.
    sounds.push_back({"float.wav", fixtures::QuietFloatWave(8192)});
    sounds.push_back({"zeros.bin", Bytes(65536, 0)});
    // Extensible WAVE: PCM of 16 bits at 96 kHz and of 8 bits, and a float one.
    const Bytes pcmBytes(pcmWave.begin() + 44, pcmWave.end());
    sounds.push_back({"extensible-96k.wav", fixtures::ExtensibleWave(2, 96000, 16, 16, 1, pcmBytes)});
    sounds.push_back({"extensible-8bit.wav", fixtures::ExtensibleWave(1, 22050, 8, 8, 1, pcmBytes)});
    sounds.push_back({"extensible-float.wav", fixtures::ExtensibleWave(2, 22050, 32, 32, 3, pcmBytes)});
    // Chained Ogg Vorbis whose links differ in channels, and in rate.
    const auto monoTone = fixtures::Tone(11025, 1, 22050);
    const Bytes mono = fixtures::EncodeOgg(monoTone, 1, 22050, 0.3f, 21),
                stereo = fixtures::EncodeOgg(tone, 2, 22050, 0.3f, 22);
    const Bytes faster = fixtures::EncodeOgg(fixtures::Tone(22050, 2, 44100), 2, 44100, 0.3f, 23);
    auto chain = [](std::initializer_list<const Bytes *> links) {
        Bytes b;
        for (const Bytes *l : links) b.insert(b.end(), l->begin(), l->end());
        return b;
    };
    // Chains go in whole, or with a later link damaged as below, never cut or changed at random:
    // libvorbisfile itself leaks what it read of a chain whose later link is cut or changed so,
    // before any of it reaches the library.
    // A later link whose codebooks no decoder is made from, or that claims 2^62 samples.
    const Bytes broken = fixtures::WithBrokenCodebooks(fixtures::EncodeOgg(monoTone, 1, 22050, 0.3f, 24));
    // (A link's claimed length counts only when the link has pages of sound before its last.)
    auto claimingHuge = [](int serial) {
        std::vector<OggPageBytes> pages =
            SplitOggPages(fixtures::EncodeOgg(fixtures::Tone(22050 * 4, 2, 22050), 2, 22050, 0.3f, serial));
        const int64_t granule = (int64_t)1 << 62;
        if (pages.size() < 4 || !ResealOggPage(pages.back(), &granule)) return Bytes();
        return JoinOggPages(pages);
    };
    const Bytes huge = claimingHuge(25), huge2 = claimingHuge(26);
    if (broken.empty() || huge.empty() || huge2.empty()) {
        std::fprintf(stderr, "no damaged link made\n");
        return 1;
    }
    const std::pair<std::string, Bytes> chains[] = {
        {"chain-mono-stereo.ogg", chain({&mono, &stereo})},
        {"chain-stereo-mono.ogg", chain({&stereo, &mono})},
        {"chain-rate.ogg", chain({&stereo, &faster, &mono})},
        {"chain-broken-third.ogg", chain({&mono, &stereo, &broken})},
        {"chain-huge-lengths.ogg", chain({&mono, &huge, &huge2})},
        {"copies-joined.ogg", chain({&stereo, &stereo, &stereo})},
    };
    // MP3 files of two rates joined.
    const Bytes mp3At22k = fixtures::LameMp3({64, 22050}, scratch, 1.0);
    const Bytes mp3At32k = fixtures::LameMp3({128, 32000}, scratch, 1.0);
    sounds.push_back({"joined-32k-22k.mp3", chain({&mp3At32k, &mp3At22k})});
    sounds.push_back({"joined-22k-32k.mp3", chain({&mp3At22k, &mp3At32k})});

    int count = 0;
    for (const auto &[name, bytes] : sounds) {
        WriteCorpusFile(folder, name, bytes);
        ++count;
        for (int part = 1; part < 8; part++, ++count)
            WriteCorpusFile(folder, name + ".cut" + std::to_string(part),
                            Bytes(bytes.begin(), bytes.begin() + (long)(bytes.size() * part / 8)));
        // Headers are read field by field: their first bytes get more changes.
        for (size_t at = 0; at < bytes.size(); at += at < 64 ? 5 : bytes.size() / 16 + 1, ++count) {
            Bytes bad = bytes;
            bad[at] ^= 0xFF;
            WriteCorpusFile(folder, name + ".flip" + std::to_string(at), bad);
        }
        // A frame header's bit rate, sample rate, padding and mode bits changed along the data.
        const std::vector<size_t> syncs =
            name.find("mp3") != std::string::npos ? SyncWords(bytes) : std::vector<size_t>{};
        for (size_t k = 1; k < syncs.size(); k += syncs.size() / 4 + 1)
            for (int field = 1; field < 4; field++, ++count) {
                Bytes bad = bytes;
                bad[syncs[k] + (size_t)field] ^= field == 1 ? 0x06 : field == 2 ? 0xF6 : 0xC0;
                WriteCorpusFile(folder, name + ".frame" + std::to_string(k) + "-" + std::to_string(field), bad);
            }
    }
    // MP3 frames in WAVE files whose format block says another rate, a tiny or no block size,
    // mono, or a rate no device plays.
    const fixtures::Mp3Setting s320{320, 44100};
    const Bytes mp3 = fixtures::LameMp3(s320, scratch, 1.0);
    const std::pair<std::string, Bytes> lying[] = {
        {"mp3-claims-48k.wav", fixtures::Mp3InWave(mp3, {320, 48000})},
        {"mp3-claims-8kbps.wav", fixtures::Mp3InWave(mp3, {8, 44100})},
        {"mp3-claims-mono.wav", fixtures::Mp3InWave(mp3, s320, 1)},
        {"mp3-claims-16800000Hz.wav", fixtures::Mp3InWave(mp3, {320, 16800000})},
    };
    for (const auto &[name, bytes] : chains) {
        WriteCorpusFile(folder, name, bytes);
        ++count;
    }
    for (const auto &[name, bytes] : lying) {
        WriteCorpusFile(folder, name, bytes);
        ++count;
    }
    std::printf("%d files written\n", count);
    return 0;
}
