// The archive writer. Layout: head at 0, the data area right after it, then the header block
// (name table, file table, directory table). Every folder's entries are contiguous in the file
// table; folders are laid out breadth first, the root's record first in the directory table.
// The data area is written an entry at a time in pieces, scrambled by position as it goes; the
// header block and the head follow once every entry's place and size are known.
#include "tools/kla/kla_writer.h"

#include "library/base/archive.h"
#include "library/base/archivekey.h"
#include "platform/kernel32/paths.h"
#include "tools/lz/lz_encoder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <memory>
#include <stdexcept>

namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t kPiece = size_t{1} << 20;

void Put16(Bytes &b, size_t at, uint32_t v) {
    b[at] = (uint8_t)v;
    b[at + 1] = (uint8_t)(v >> 8);
}

void Put32(Bytes &b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) b[at + i] = (uint8_t)(v >> (8 * i));
}

void Put64(Bytes &b, size_t at, uint64_t v) {
    for (int i = 0; i < 8; i++) b[at + i] = (uint8_t)(v >> (8 * i));
}

bool IsLead(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

std::string Grouped(uint64_t n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); i++) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string SystemError(const std::string &what, const std::string &name) {
    return "cannot " + what + " " + name + ": " + strerror(errno);
}

// Name record: word count, byte sum of the packed name, the packed name, the stored name.
uint32_t AddName(Bytes &names, const std::string &name) {
    Bytes packed;
    for (size_t i = 0; i < name.size(); i++) {
        uint8_t c = (uint8_t)name[i];
        if (IsLead(c) && i + 1 < name.size()) {
            packed.push_back(c);
            packed.push_back((uint8_t)name[++i]);
        } else {
            packed.push_back(c >= 'a' && c <= 'z' ? (uint8_t)(c - 'a' + 'A') : c);
        }
    }
    size_t words = packed.size() / 4 + 1;
    if (words > 0xFFFF)
        throw std::runtime_error("a name of " + Grouped(name.size()) + " bytes does not fit an archive");
    uint32_t sum = 0;
    for (uint8_t c : packed) sum += c;
    packed.resize(words * 4, 0);
    uint32_t at = (uint32_t)names.size();
    size_t record = 4 + packed.size() + name.size() + 1;
    names.resize(at + ((record + 3) & ~(size_t)3), 0);
    Put16(names, at, (uint32_t)words);
    Put16(names, at + 2, sum & 0xFFFF);
    memcpy(names.data() + at + 4, packed.data(), packed.size());
    memcpy(names.data() + at + 4 + packed.size(), name.data(), name.size());
    return at;
}

struct Folder {
    const KlaNode *node;
    uint32_t dirOffset;
    uint32_t parentOffset;
    uint32_t ownEntry;
};

// Where the archive's bytes go, already scrambled.
class Sink {
public:
    virtual ~Sink() = default;
    virtual void WriteAt(uint64_t at, const uint8_t *bytes, size_t n) = 0;
};

class MemorySink : public Sink {
public:
    Bytes image;
    void WriteAt(uint64_t at, const uint8_t *bytes, size_t n) override {
        if (image.size() < at + n) image.resize(at + n);
        memcpy(image.data() + at, bytes, n);
    }
};

class FileSink : public Sink {
public:
    FileSink(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
    void WriteAt(uint64_t at, const uint8_t *bytes, size_t n) override {
        while (n > 0) {
            ssize_t done = pwrite(fd_, bytes, n, (off_t)at);
            if (done < 0 && errno == EINTR) continue;
            if (done <= 0) throw std::runtime_error(SystemError("write", name_));
            bytes += done;
            at += (uint64_t)done;
            n -= (size_t)done;
        }
    }

private:
    int fd_;
    std::string name_;
};

// The archive as it is written: every byte scrambled by its position, nothing past the most the
// library reads.
class ArchiveOut {
public:
    ArchiveOut(Sink &sink, const uint8_t key[ARCHIVE_KEY_SIZE]) : sink_(sink) { memcpy(key_, key, sizeof key_); }
    uint64_t position = 0;
    std::string writing;  // what is being written, for the message when the archive overflows

    void PutAt(uint64_t at, const uint8_t *bytes, size_t n) {
        if (at > kKlaMaxBytes || n > kKlaMaxBytes - at)
            throw std::runtime_error("the archive would pass " + Grouped(kKlaMaxBytes) +
                                     " bytes, the most the library reads, at " + writing);
        while (n > 0) {
            size_t piece = std::min(n, kPiece);
            scratch_.assign(bytes, bytes + piece);
            XorArchiveData(piece, scratch_.data(), at, key_);
            sink_.WriteAt(at, scratch_.data(), piece);
            bytes += piece;
            at += piece;
            n -= piece;
        }
    }
    void Put(const uint8_t *bytes, size_t n) {
        PutAt(position, bytes, n);
        position += n;
    }

private:
    Sink &sink_;
    uint8_t key_[ARCHIVE_KEY_SIZE];
    Bytes scratch_;
};

// A file's bytes, from memory or read from disk in pieces; a file on disk must keep the size it
// had when the tree was read.
class Source {
public:
    explicit Source(const KlaNode &node) : node_(node) {
        if (node.source.empty()) return;
        fd_ = open(node.source.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) throw std::runtime_error(SystemError("read", node.source.string()));
    }
    ~Source() {
        if (fd_ >= 0) close(fd_);
    }
    uint64_t Size() const { return node_.source.empty() ? node_.data.size() : node_.sourceSize; }

    // Up to n bytes; 0 only at the end of Size().
    size_t Read(uint8_t *buffer, size_t n) {
        n = (size_t)std::min<uint64_t>(n, Size() - taken_);
        if (n == 0) return 0;
        if (fd_ < 0) {
            memcpy(buffer, node_.data.data() + taken_, n);
        } else {
            ssize_t got;
            do got = read(fd_, buffer, n);
            while (got < 0 && errno == EINTR);
            if (got < 0) throw std::runtime_error(SystemError("read", node_.source.string()));
            if (got == 0) throw Changed();
            n = (size_t)got;
        }
        taken_ += n;
        return n;
    }
    // After the last byte: a file that grew meanwhile is refused too.
    void End() {
        uint8_t byte;
        if (fd_ >= 0 && read(fd_, &byte, 1) > 0) throw Changed();
    }

private:
    std::runtime_error Changed() const {
        return std::runtime_error(node_.source.string() + " changed while it was being packed");
    }
    const KlaNode &node_;
    int fd_ = -1;
    uint64_t taken_ = 0;
};

std::string NameOf(const KlaNode &node) { return node.source.empty() ? node.name : node.source.string(); }

// Stored bytes, copied through in pieces.
void WriteStored(ArchiveOut &out, const KlaNode &node) {
    Source in(node);
    Bytes piece(std::min<uint64_t>(in.Size(), kPiece));
    for (size_t n; (n = in.Read(piece.data(), piece.size())) > 0;) out.Put(piece.data(), n);
    in.End();
}

// An LZ block at the position; its size, or giveUpAt when it would reach that many bytes.
uint64_t WritePacked(ArchiveOut &out, const KlaNode &node, uint64_t giveUpAt) {
    uint64_t counts[256] = {};
    {
        Source in(node);
        Bytes piece(std::min<uint64_t>(in.Size(), kPiece));
        for (size_t n; (n = in.Read(piece.data(), piece.size())) > 0;)
            for (size_t i = 0; i < n; i++) counts[piece[i]]++;
        in.End();
    }
    Source in(node);
    const uint64_t start = out.position;
    uint64_t stored = EncodeLzStream(
        in.Size(), LeastFrequentByte(counts), [&](uint8_t *buffer, size_t n) { return in.Read(buffer, n); },
        [&](const uint8_t *bytes, size_t n) {
            // Nothing past giveUpAt is kept, so nothing past it need fit.
            uint64_t room = giveUpAt - (out.position - start);
            out.Put(bytes, (size_t)std::min<uint64_t>(n, room));
        },
        giveUpAt);
    if (stored >= giveUpAt) {
        out.position = start;
        return giveUpAt;
    }
    in.End();
    uint8_t size[4];
    for (int i = 0; i < 4; i++) size[i] = (uint8_t)(stored >> (8 * i));
    out.PutAt(start + 4, size, 4);
    return stored;
}

// Sizes known before anything is written: an entry past the limit, or stored entries that
// cannot all fit, are refused at once.
void CheckSizes(const KlaNode &node, const KlaOptions &options, uint64_t *stored) {
    for (const KlaNode &child : node.children) {
        if (child.directory) {
            CheckSizes(child, options, stored);
            continue;
        }
        uint64_t size = child.source.empty() ? child.data.size() : child.sourceSize;
        if (size > kKlaMaxBytes)
            throw std::runtime_error(NameOf(child) + " is " + Grouped(size) +
                                     " bytes; an archive entry holds at most " + Grouped(kKlaMaxBytes));
        if (options.pack == KlaPack::None || options.version < 2) *stored += size;
    }
}

// Writes the whole archive to the sink; returns its size.
uint64_t WriteArchive(const KlaNode &root, const KlaOptions &options, Sink &sink) {
    if (options.version < 0 || options.version > ARCHIVE_MAX_VERSION) throw std::invalid_argument("version");
    const uint32_t stride = options.version < 2 ? ARCHIVE_ENTRY_SIZE_V1 : ARCHIVE_ENTRY_SIZE;
    uint64_t storedBytes = ARCHIVE_HEAD_SIZE;
    CheckSizes(root, options, &storedBytes);
    if (storedBytes > kKlaMaxBytes)
        throw std::runtime_error("the files come to " + Grouped(storedBytes) + " bytes; an archive holds at most " +
                                 Grouped(kKlaMaxBytes));

    // Folders breadth first: each gets its directory record and a contiguous run of entries.
    std::vector<Folder> folders;
    std::deque<size_t> queue;
    folders.push_back({&root, 0, ARCHIVE_NO_PARENT, ARCHIVE_NO_PARENT});
    queue.push_back(0);
    std::vector<std::pair<const KlaNode *, size_t>> entries;  // node, owning folder
    std::vector<uint64_t> firstEntry;
    while (!queue.empty()) {
        size_t f = queue.front();
        queue.pop_front();
        if (firstEntry.size() <= f) firstEntry.resize(f + 1);
        firstEntry[f] = (uint64_t)entries.size() * stride;
        for (const KlaNode &child : folders[f].node->children) {
            entries.push_back({&child, f});
            if (child.directory) {
                folders.push_back({&child, (uint32_t)(folders.size() * ARCHIVE_DIR_SIZE), folders[f].dirOffset,
                                   (uint32_t)((entries.size() - 1) * stride)});
                queue.push_back(folders.size() - 1);
            }
        }
    }
    if ((uint64_t)entries.size() * stride + folders.size() * ARCHIVE_DIR_SIZE > kKlaMaxBytes)
        throw std::runtime_error(Grouped(entries.size()) + " entries do not fit an archive");

    uint8_t key[ARCHIVE_KEY_SIZE];
    if (options.secondKey) BuildArchiveSecondKey(key);
    else BuildArchiveKey(options.keyString.empty() ? nullptr : options.keyString.c_str(), key);
    ArchiveOut out(sink, key);
    out.position = ARCHIVE_HEAD_SIZE;
    const uint32_t dataOffset = ARCHIVE_HEAD_SIZE;

    Bytes names, fileTable(entries.size() * stride, 0), dirTable(folders.size() * ARCHIVE_DIR_SIZE, 0);
    size_t nextFolder = 1;
    for (size_t i = 0; i < entries.size(); i++) {
        const KlaNode &n = *entries[i].first;
        size_t at = i * stride;
        Put32(fileTable, at, AddName(names, n.name));
        Put32(fileTable, at + 4, n.directory ? ARCHIVE_ATTR_DIRECTORY : 0x20u);
        Put64(fileTable, at + 8, n.creationTime);
        Put64(fileTable, at + 16, n.writeTime);
        Put64(fileTable, at + 24, n.writeTime);
        if (n.directory) {
            // Folders were numbered in the same breadth-first order.
            while (folders[nextFolder].node != &n) nextFolder++;
            Put32(fileTable, at + 32, folders[nextFolder].dirOffset);
            Put32(fileTable, at + 36, 0);
            if (stride == ARCHIVE_ENTRY_SIZE) Put32(fileTable, at + 40, ARCHIVE_STORED);
            continue;
        }
        out.writing = NameOf(n);
        const uint64_t start = out.position;
        const uint64_t size = n.source.empty() ? n.data.size() : n.sourceSize;
        uint64_t packedSize = ARCHIVE_STORED;
        if (options.version >= 2 && options.pack == KlaPack::Always) {
            packedSize = WritePacked(out, n, UINT64_MAX);
        } else if (options.version >= 2 && options.pack == KlaPack::WhenSmaller) {
            packedSize = WritePacked(out, n, size);
            if (packedSize >= size) packedSize = ARCHIVE_STORED;
        }
        if (packedSize == ARCHIVE_STORED) {
            out.position = start;
            WriteStored(out, n);
        }
        Put32(fileTable, at + 32, (uint32_t)(start - dataOffset));
        Put32(fileTable, at + 36, (uint32_t)size);
        if (stride == ARCHIVE_ENTRY_SIZE) Put32(fileTable, at + 40, (uint32_t)packedSize);
    }
    for (size_t f = 0; f < folders.size(); f++) {
        size_t at = f * ARCHIVE_DIR_SIZE;
        Put32(dirTable, at, folders[f].ownEntry);
        Put32(dirTable, at + 4, folders[f].parentOffset);
        Put32(dirTable, at + 8, (uint32_t)folders[f].node->children.size());
        Put32(dirTable, at + 12, (uint32_t)firstEntry[f]);
    }

    out.writing = "the archive's tables";
    const uint8_t zeros[4] = {};
    out.Put(zeros, (4 - out.position % 4) % 4);
    const uint64_t blockOffset = out.position;
    out.Put(names.data(), names.size());
    out.Put(fileTable.data(), fileTable.size());
    out.Put(dirTable.data(), dirTable.size());
    Bytes head(ARCHIVE_HEAD_SIZE, 0);
    head[0] = ARCHIVE_MAGIC0;
    head[1] = ARCHIVE_MAGIC1;
    Put16(head, 2, (uint32_t)options.version);
    Put32(head, 4, (uint32_t)(out.position - blockOffset));
    Put32(head, 8, dataOffset);
    Put32(head, 12, (uint32_t)blockOffset);
    Put32(head, 16, (uint32_t)names.size());
    Put32(head, 20, (uint32_t)(names.size() + fileTable.size()));
    out.PutAt(0, head.data(), head.size());
    return out.position;
}

// The temporary a WriteKlaFile writes: read by signal handlers, so a plain buffer.
char g_pending[4096];

// Emptied first and its first byte written last, so that a handler sees a whole name or none.
void SetPending(const std::string &name) {
    size_t n = std::min(name.size(), sizeof g_pending - 1);
    g_pending[0] = '\0';
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (n == 0) return;
    memcpy(g_pending + 1, name.data() + 1, n - 1);
    g_pending[n] = '\0';
    std::atomic_signal_fence(std::memory_order_seq_cst);
    g_pending[0] = name[0];
}

}  // namespace

KlaNode KlaFile(const std::string &name, std::vector<uint8_t> data) {
    KlaNode n;
    n.name = name;
    n.data = std::move(data);
    return n;
}

KlaNode KlaFile(const std::string &name, const std::string &text) {
    return KlaFile(name, Bytes(text.begin(), text.end()));
}

KlaNode KlaFolder(const std::string &name, std::vector<KlaNode> children) {
    KlaNode n;
    n.name = name;
    n.directory = true;
    n.children = std::move(children);
    return n;
}

// FILETIME: 100 ns ticks since 1601.
static uint64_t FileTimeOf(const std::filesystem::directory_entry &e) {
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::file_clock::to_sys(e.last_write_time()).time_since_epoch())
                       .count();
    return (uint64_t)(seconds + 11644473600LL) * 10000000ULL;
}

// Host names are UTF-8; the archive keeps the library's Shift-JIS names.
static std::string ArchiveName(const std::filesystem::path &p) {
    std::string sjis, utf8 = p.filename().string();
    if (!PlatformUtf8ToShiftJis(utf8, &sjis)) throw std::runtime_error("name not writable in Shift-JIS: " + utf8);
    return sjis;
}

KlaNode ReadKlaFolder(const std::filesystem::path &folder) {
    KlaNode root;
    root.directory = true;
    root.name = ArchiveName(folder);
    std::vector<std::filesystem::directory_entry> entries(std::filesystem::directory_iterator(folder), {});
    std::sort(entries.begin(), entries.end(),
              [](const auto &a, const auto &b) { return a.path().filename() < b.path().filename(); });
    for (const auto &e : entries) {
        if (e.is_directory()) {
            root.children.push_back(ReadKlaFolder(e.path()));
            root.children.back().writeTime = root.children.back().creationTime = FileTimeOf(e);
        } else if (e.is_regular_file()) {
            KlaNode file;
            file.name = ArchiveName(e.path());
            file.source = e.path();
            file.sourceSize = e.file_size();
            file.writeTime = file.creationTime = FileTimeOf(e);
            root.children.push_back(std::move(file));
        }
    }
    return root;
}

Bytes BuildKlaImage(const KlaNode &root, const KlaOptions &options) {
    MemorySink sink;
    sink.image.resize(WriteArchive(root, options, sink));
    return std::move(sink.image);
}

const char *KlaPendingTemporary() { return g_pending; }

bool WriteKlaFile(const std::filesystem::path &file, const KlaNode &root, const KlaOptions &options,
                  std::string *error) {
    // Beside the archive, under a name the library never takes for one.
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; attempt++) {
        temporary = file.string() + ".part-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
        SetPending(temporary);
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        SetPending("");
        if (error != nullptr) *error = SystemError("write", temporary);
        return false;
    }
    try {
        FileSink sink(fd, temporary);
        uint64_t size = WriteArchive(root, options, sink);
        // A packed attempt that came out larger than its data may have written past the end.
        if (ftruncate(fd, (off_t)size) != 0 || fsync(fd) != 0)
            throw std::runtime_error(SystemError("write", temporary));
        if (close(fd) != 0) {
            fd = -1;
            throw std::runtime_error(SystemError("write", temporary));
        }
        fd = -1;
        if (rename(temporary.c_str(), file.c_str()) != 0) throw std::runtime_error(SystemError("write", file.string()));
        SetPending("");
        return true;
    } catch (const std::exception &e) {
        if (fd >= 0) close(fd);
        unlink(temporary.c_str());
        SetPending("");
        if (error != nullptr) *error = e.what();
        return false;
    }
}
