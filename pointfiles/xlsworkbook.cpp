#include "pointfiles/xlsworkbook.h"

#include "base/codec.h"
#include "base/errors.h"
#include "base/files.h"
#include "base/numtext.h"

#include <QSaveFile>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace vermalto {

namespace {

// --- limits of the format ---
constexpr int kMaxColumns = 256;
constexpr int kMaxCellText = 32767;
// The largest data part of one BIFF record; longer data continues in CONTINUE records.
constexpr int kMaxRecordData = 8224;
// Streams shorter than this would go to the compound file's mini stream; the Workbook stream is padded so
// that it never does.
constexpr int kMiniStreamCutoff = 4096;
// The failure number of a path or file access failure.
constexpr int kFileAccessError = 75;

// --- BIFF8 record types ---
constexpr std::uint16_t kBof = 0x0809;
constexpr std::uint16_t kEof = 0x000A;
constexpr std::uint16_t kCodepage = 0x0042;
constexpr std::uint16_t kWindow1 = 0x003D;
constexpr std::uint16_t kFont = 0x0031;
constexpr std::uint16_t kXf = 0x00E0;
constexpr std::uint16_t kStyle = 0x0293;
constexpr std::uint16_t kBoundSheet = 0x0085;
constexpr std::uint16_t kSst = 0x00FC;
constexpr std::uint16_t kContinue = 0x003C;
constexpr std::uint16_t kExtSst = 0x00FF;
constexpr std::uint16_t kDimensions = 0x0200;
constexpr std::uint16_t kLabelSst = 0x00FD;
constexpr std::uint16_t kBlank = 0x0201;
constexpr std::uint16_t kWindow2 = 0x023E;

// The cell format of every cell: the built-in number format 49 ("@", text), so a value typed into a cell
// later stays text like the rest.
constexpr std::uint16_t kTextCellXf = 16;
constexpr std::uint16_t kTextNumberFormat = 49;
constexpr std::uint32_t kNoString = std::numeric_limits<std::uint32_t>::max();
const QString kSheetName = QStringLiteral("Tabelle1");

// --- compound file ---
constexpr int kSectorSize = 512;
constexpr int kIdsPerSector = kSectorSize / 4;
constexpr int kHeaderFatEntries = 109;
constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFatSector = 0xFFFFFFFD;
constexpr std::uint32_t kDifatSector = 0xFFFFFFFC;
constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;

// The failure number of a path or file access failure is kFileAccessError; the export road names the file
// and adds "Abbruch!", the description says what went wrong.
Error WriteFailure(const QSaveFile& file) {
    return Error::Engine(kFileAccessError, file.errorString());
}

// Bytes of a stream written to a file a block at a time (kept whole in memory when there is no file).
constexpr std::size_t kBlockBytes = std::size_t{1} << 16;

// Little-endian bytes appended to a buffer: a growing one, or a block passed on to a file when full, so
// that a large stream is never held whole. Size() is the position in the stream.
class Bytes {
  public:
    explicit Bytes(qsizetype reserve = 0, QSaveFile* file = nullptr) : file_(file) {
        data_.reserve(file ? kBlockBytes + kMaxRecordData + 64 : static_cast<std::size_t>(reserve));
    }
    void U8(std::uint8_t v) {
        data_.push_back(static_cast<char>(v));
        Spill();
    }
    void U16(std::uint16_t v) {
        const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
        Append(b, 2);
    }
    void U32(std::uint32_t v) {
        const char b[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                           static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
        Append(b, 4);
    }
    void Zeros(qsizetype count) {
        while (count > 0) {
            const auto part = file_ ? std::min<qsizetype>(count, static_cast<qsizetype>(kBlockBytes)) : count;
            data_.append(static_cast<std::size_t>(part), '\0');
            count -= part;
            Spill();
        }
    }
    void Append(const char* bytes, std::size_t count) {
        data_.append(bytes, count);
        Spill();
    }
    void PatchU32(qsizetype at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            data_[static_cast<std::size_t>(at + i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    qsizetype Size() const { return passed_ + static_cast<qsizetype>(data_.size()); }
    std::string& Data() { return data_; }

    // A record header; the caller writes exactly `length` bytes of data after it.
    void Record(std::uint16_t type, std::uint16_t length) {
        U16(type);
        U16(length);
    }

    // Passes what the buffer holds to the file.
    void Flush() {
        if (!file_ || data_.empty()) return;
        if (!WriteAll(*file_, QByteArrayView(data_.data(), static_cast<qsizetype>(data_.size()))))
            throw WriteFailure(*file_);
        passed_ += static_cast<qsizetype>(data_.size());
        data_.clear();
    }

  private:
    void Spill() {
        if (file_ && data_.size() >= kBlockBytes) Flush();
    }

    std::string data_;
    QSaveFile* file_ = nullptr;
    qsizetype passed_ = 0;
};

// Counts the bytes a stream would have, writing none.
class ByteCount {
  public:
    void U8(std::uint8_t) { size_ += 1; }
    void U16(std::uint16_t) { size_ += 2; }
    void U32(std::uint32_t) { size_ += 4; }
    void Zeros(qsizetype count) { size_ += count; }
    void Append(const char*, std::size_t count) { size_ += static_cast<qsizetype>(count); }
    void Record(std::uint16_t, std::uint16_t) { size_ += 4; }
    qsizetype Size() const { return size_; }

  private:
    qsizetype size_ = 0;
};

// Whether every UTF-16 unit of the text fits one byte: such texts are stored compressed (the low bytes).
bool FitsOneByte(const QString& text) {
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x100; });
}

template <typename Out>
void AppendUnits(Out& out, const QString& text, qsizetype from, qsizetype count, bool wide) {
    std::string units;
    units.resize(static_cast<std::size_t>(count * (wide ? 2 : 1)));
    char* p = units.data();
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t unit = text[i].unicode();
        *p++ = static_cast<char>(unit & 0xFF);
        if (wide) *p++ = static_cast<char>(unit >> 8);
    }
    out.Append(units.data(), units.size());
}

// A short name as the BOUNDSHEET and FONT records store it: 8-bit length, option byte, characters.
template <typename Out>
void AppendShortText(Out& out, const QString& text) {
    const bool wide = !FitsOneByte(text);
    out.U8(static_cast<std::uint8_t>(text.size()));
    out.U8(wide ? 1 : 0);
    AppendUnits(out, text, 0, text.size(), wide);
}

// The shared string table: SST with its CONTINUE records, and EXTSST pointing into it. A string's header
// (length and option byte) and its first character never part; where its characters continue in the next
// record, that record starts with the option byte again. A UTF-16 unit is never split, nor a surrogate pair.
// A first run over a ByteCount learns each record's length into `lengths`; the run that writes gives each
// record header its length from there.
template <typename Out>
class SstWriter {
  public:
    using SharedString = XlsWorkbook::SharedString;

    SstWriter(Out& out, std::uint32_t total, const std::vector<SharedString>& strings,
              const std::string& characters, std::vector<std::uint16_t>& lengths, bool measure)
        : out_(out), characters_(characters), lengths_(lengths), measure_(measure) {
        if (measure_) lengths_.clear();
        Begin(kSst);
        Put32(total);
        Put32(static_cast<std::uint32_t>(strings.size()));
        bucketSize_ = std::max<qsizetype>(8, (static_cast<qsizetype>(strings.size()) + 127) / 128);
        for (qsizetype i = 0; i < static_cast<qsizetype>(strings.size()); ++i)
            Add(strings[static_cast<std::size_t>(i)], i % bucketSize_ == 0);
        End();
        WriteExtSst();
    }

  private:
    struct Bucket {
        std::uint32_t streamPosition;
        std::uint16_t recordOffset;
    };

    void Begin(std::uint16_t type) {
        recordStart_ = out_.Size();
        out_.Record(type, measure_ ? 0 : lengths_[record_++]);
        used_ = 0;
    }
    void End() {
        if (measure_) lengths_.push_back(static_cast<std::uint16_t>(used_));
    }
    void Continue() {
        End();
        Begin(kContinue);
    }
    void Put32(std::uint32_t v) {
        out_.U32(v);
        used_ += 4;
    }

    // Whether the unit at `index` of a wide string is the first of a surrogate pair.
    bool HighSurrogate(const SharedString& text, qsizetype index) const {
        const std::size_t at = text.offset + 2 * static_cast<std::size_t>(index);
        const auto high = static_cast<unsigned char>(characters_[at + 1]);
        return high >= 0xD8 && high <= 0xDB;
    }

    void Add(const SharedString& text, bool startsBucket) {
        const int unit = text.wide ? 2 : 1;
        const qsizetype length = text.length;
        if (used_ + 3 + (length == 0 ? 0 : unit) > kMaxRecordData) Continue();
        if (startsBucket)
            buckets_.push_back({static_cast<std::uint32_t>(out_.Size()),
                                static_cast<std::uint16_t>(out_.Size() - recordStart_)});
        out_.U16(static_cast<std::uint16_t>(text.length));
        out_.U8(text.wide ? 1 : 0);
        used_ += 3;
        qsizetype done = 0;
        while (true) {
            qsizetype count = std::min<qsizetype>(length - done, (kMaxRecordData - used_) / unit);
            if (text.wide && count < length - done && count > 0 && HighSurrogate(text, done + count - 1))
                --count;
            out_.Append(characters_.data() + text.offset + static_cast<std::size_t>(done * unit),
                        static_cast<std::size_t>(count * unit));
            used_ += static_cast<int>(count * unit);
            done += count;
            if (done == length) return;
            Continue();
            out_.U8(text.wide ? 1 : 0);
            used_ = 1;
        }
    }

    void WriteExtSst() {
        out_.Record(kExtSst, static_cast<std::uint16_t>(2 + 8 * buckets_.size()));
        out_.U16(static_cast<std::uint16_t>(bucketSize_));
        for (const Bucket& bucket : buckets_) {
            out_.U32(bucket.streamPosition);
            out_.U16(bucket.recordOffset);
            out_.U16(0);
        }
    }

    Out& out_;
    const std::string& characters_;
    std::vector<std::uint16_t>& lengths_;
    bool measure_;
    std::size_t record_ = 0;
    qsizetype recordStart_ = 0;
    int used_ = 0;
    qsizetype bucketSize_ = 8;
    std::vector<Bucket> buckets_;
};

template <typename Out>
void AppendBof(Out& out, std::uint16_t substreamType) {
    out.Record(kBof, 16);
    out.U16(0x0600);  // BIFF8
    out.U16(substreamType);
    out.U16(0x0DBB);  // build
    out.U16(0x07CC);  // year
    out.U32(0);       // file history
    out.U32(0x0006);  // lowest version that can read it
}

template <typename Out>
void AppendFonts(Out& out) {
    // Five fonts: index 4 does not exist in the format, so the fifth record is font 5.
    const QString name = QStringLiteral("Arial");
    for (int i = 0; i < 5; ++i) {
        out.Record(kFont, static_cast<std::uint16_t>(16 + name.size()));
        out.U16(200);     // 10 pt in twips
        out.U16(0);       // no attributes
        out.U16(0x7FFF);  // automatic colour
        out.U16(400);     // normal weight
        out.U16(0);       // no super- or subscript
        out.U8(0);        // no underline
        out.U8(0);        // family
        out.U8(0);        // character set
        out.U8(0);
        AppendShortText(out, name);
    }
}

template <typename Out>
void AppendXf(Out& out, std::uint16_t numberFormat, std::uint16_t typeAndParent,
              std::uint8_t usedAttributes) {
    out.Record(kXf, 20);
    out.U16(0);  // font
    out.U16(numberFormat);
    out.U16(typeAndParent);
    out.U8(0x20);  // bottom aligned
    out.U8(0);     // no rotation
    out.U8(0);     // no indent
    out.U8(usedAttributes);
    out.U32(0);       // no borders
    out.U32(0);       // no borders
    out.U16(0x20C0);  // automatic pattern colours
}

template <typename Out>
void AppendFormats(Out& out) {
    // Fifteen style formats (the Normal style and fourteen others the format expects), the default cell
    // format 15 and the text cell format 16.
    AppendXf(out, 0, 0xFFF5, 0x00);
    for (int i = 1; i < 15; ++i)
        AppendXf(out, 0, 0xFFF5, 0xF4);
    AppendXf(out, 0, 0x0001, 0x00);
    AppendXf(out, kTextNumberFormat, 0x0001, 0x04);
    out.Record(kStyle, 4);
    out.U16(0x8000);  // built-in style of format 0
    out.U8(0);        // "Normal"
    out.U8(0xFF);
}

template <typename Out>
void AppendWindow1(Out& out) {
    out.Record(kWindow1, 18);
    out.U16(0);
    out.U16(0);
    out.U16(0x4000);
    out.U16(0x2000);
    out.U16(0x0038);  // scroll bars and sheet tabs shown
    out.U16(0);       // active sheet
    out.U16(0);       // first tab shown
    out.U16(1);       // selected sheets
    out.U16(0x0258);  // tab bar width ratio
}

template <typename Out>
void AppendWindow2(Out& out) {
    out.Record(kWindow2, 18);
    out.U16(0x06B6);  // grid lines, headers, zeros, outline symbols; selected and active
    out.U16(0);
    out.U16(0);
    out.U16(0x40);  // automatic grid line colour
    out.U16(0);
    out.U16(0);
    out.U16(0);
    out.U32(0);
}

// A cell record: LABELSST for a shared string, BLANK for an empty cell. Built whole and appended at once,
// as a workbook holds hundreds of thousands of them.
template <typename Out>
void AppendCell(Out& out, std::uint16_t row, std::uint16_t column, std::uint32_t string) {
    const bool blank = string == kNoString;
    const std::uint16_t type = blank ? kBlank : kLabelSst;
    const std::uint16_t length = blank ? 6 : 10;
    const char record[14] = {
        static_cast<char>(type & 0xFF),
        static_cast<char>(type >> 8),
        static_cast<char>(length),
        0,
        static_cast<char>(row & 0xFF),
        static_cast<char>(row >> 8),
        static_cast<char>(column & 0xFF),
        static_cast<char>(column >> 8),
        static_cast<char>(kTextCellXf & 0xFF),
        static_cast<char>(kTextCellXf >> 8),
        static_cast<char>(string & 0xFF),
        static_cast<char>((string >> 8) & 0xFF),
        static_cast<char>((string >> 16) & 0xFF),
        static_cast<char>(string >> 24),
    };
    out.Append(record, 4u + length);
}

Error TooLarge(const QString& what) {
    return Error(ErrorKind::Overflow, QStringLiteral("Excel (*.xls) fasst höchstens ") + what);
}

// The compound file around one stream named "Workbook": header, the stream's sectors, one directory
// sector, the FAT sectors and, for files beyond the header's 109 FAT sectors, the DIFAT sectors.
class CompoundFile {
  public:
    explicit CompoundFile(qsizetype streamSize) : streamSize_(streamSize) {
        streamSectors_ = static_cast<std::uint32_t>((streamSize + kSectorSize - 1) / kSectorSize);
        fatSectors_ = 1;
        while (true) {
            difatSectors_ = fatSectors_ > kHeaderFatEntries
                                ? (fatSectors_ - kHeaderFatEntries + kIdsPerSector - 2) / (kIdsPerSector - 1)
                                : 0;
            if (static_cast<std::uint64_t>(fatSectors_) * kIdsPerSector >= SectorCount()) break;
            ++fatSectors_;
        }
    }

    std::uint32_t DirectorySector() const { return streamSectors_; }
    std::uint32_t FirstFatSector() const { return streamSectors_ + 1; }
    std::uint32_t FirstDifatSector() const { return FirstFatSector() + fatSectors_; }
    std::uint32_t SectorCount() const { return streamSectors_ + 1 + fatSectors_ + difatSectors_; }

    std::string Header() const {
        Bytes out(kSectorSize);
        out.U32(0xE011CFD0);
        out.U32(0xE11AB1A1);
        out.Zeros(16);    // class id
        out.U16(0x003E);  // minor version
        out.U16(0x0003);  // major version 3: 512-byte sectors
        out.U16(0xFFFE);  // little-endian
        out.U16(9);       // sector size 2^9
        out.U16(6);       // mini sector size 2^6
        out.Zeros(6);
        out.U32(0);  // directory sectors (always 0 in version 3)
        out.U32(fatSectors_);
        out.U32(DirectorySector());
        out.U32(0);  // transactions
        out.U32(kMiniStreamCutoff);
        out.U32(kEndOfChain);  // no mini FAT
        out.U32(0);
        out.U32(difatSectors_ > 0 ? FirstDifatSector() : kEndOfChain);
        out.U32(difatSectors_);
        for (std::uint32_t i = 0; i < kHeaderFatEntries; ++i)
            out.U32(i < fatSectors_ ? FirstFatSector() + i : kFreeSector);
        return out.Data();
    }

    std::string Directory() const {
        Bytes out(kSectorSize);
        AppendEntry(out, QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0);
        AppendEntry(out, QStringLiteral("Workbook"), 2, kNoEntry, 0, static_cast<std::uint32_t>(streamSize_));
        AppendEntry(out, {}, 0, kNoEntry, 0, 0);
        AppendEntry(out, {}, 0, kNoEntry, 0, 0);
        return out.Data();
    }

    std::string Fat() const {
        Bytes out(static_cast<qsizetype>(fatSectors_) * kSectorSize);
        for (std::uint32_t i = 0; i + 1 < streamSectors_; ++i)
            out.U32(i + 1);
        out.U32(kEndOfChain);  // the stream's last sector
        out.U32(kEndOfChain);  // the directory
        for (std::uint32_t i = 0; i < fatSectors_; ++i)
            out.U32(kFatSector);
        for (std::uint32_t i = 0; i < difatSectors_; ++i)
            out.U32(kDifatSector);
        while (out.Size() < static_cast<qsizetype>(fatSectors_) * kSectorSize)
            out.U32(kFreeSector);
        return out.Data();
    }

    // Each DIFAT sector lists 127 further FAT sectors and ends with the next DIFAT sector.
    std::string Difat() const {
        Bytes out(static_cast<qsizetype>(difatSectors_) * kSectorSize);
        std::uint32_t fat = kHeaderFatEntries;
        for (std::uint32_t d = 0; d < difatSectors_; ++d) {
            for (int i = 0; i < kIdsPerSector - 1; ++i, ++fat)
                out.U32(fat < fatSectors_ ? FirstFatSector() + fat : kFreeSector);
            out.U32(d + 1 < difatSectors_ ? FirstDifatSector() + d + 1 : kEndOfChain);
        }
        return out.Data();
    }

  private:
    static void AppendEntry(Bytes& out, const QString& name, std::uint8_t type, std::uint32_t child,
                            std::uint32_t start, std::uint32_t size) {
        const qsizetype begin = out.Size();
        AppendUnits(out, name, 0, name.size(), true);
        out.Zeros(64 - (out.Size() - begin));
        out.U16(name.isEmpty() ? 0 : static_cast<std::uint16_t>((name.size() + 1) * 2));
        out.U8(type);
        out.U8(type == 0 ? 0 : 1);  // black
        out.U32(kNoEntry);          // left sibling
        out.U32(kNoEntry);          // right sibling
        out.U32(child);
        out.Zeros(16 + 4 + 8 + 8);  // class id, state, times
        out.U32(start);
        out.U32(size);
        out.U32(0);
    }

    qsizetype streamSize_;
    std::uint32_t streamSectors_ = 0;
    std::uint32_t fatSectors_ = 0;
    std::uint32_t difatSectors_ = 0;
};

// A hash of the stored form of a text (8 bytes at a time), and whether it is two bytes per unit.
std::uint32_t StoredHash(std::string_view stored, bool wide) {
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
    std::uint64_t hash = (stored.size() << 1 | (wide ? 1 : 0)) * kMultiplier;
    const char* p = stored.data();
    std::size_t left = stored.size();
    for (; left >= 8; left -= 8, p += 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        hash = std::rotl((hash ^ word) * kMultiplier, 27);
    }
    if (left > 0) {
        std::uint64_t word = 0;
        std::memcpy(&word, p, left);
        hash = (hash ^ word) * kMultiplier;
    }
    hash ^= hash >> 29;
    hash *= 0xBF58476D1CE4E5B9ULL;
    hash ^= hash >> 32;
    return static_cast<std::uint32_t>(hash);
}

// Appends the text's units to `out` as the shared string table stores them: one byte each when every unit
// fits one, two (little-endian) otherwise. Returns whether they are two bytes each. The width is found while
// the low bytes are copied, so a text is read once when it fits.
bool AppendCharacters(std::string& out, const QString& text) {
    const auto count = static_cast<std::size_t>(text.size());
    const char16_t* units = reinterpret_cast<const char16_t*>(text.constData());
    const std::size_t at = out.size();
    out.resize(at + count);
    char* p = out.data() + at;
    char16_t any = 0;
    for (std::size_t i = 0; i < count; ++i) {
        any |= units[i];
        p[i] = static_cast<char>(units[i] & 0xFF);
    }
    if (any < 0x100) return false;
    out.resize(at + 2 * count);
    p = out.data() + at;
    for (std::size_t i = 0; i < count; ++i) {
        p[2 * i] = static_cast<char>(units[i] & 0xFF);
        p[2 * i + 1] = static_cast<char>(units[i] >> 8);
    }
    return true;
}

constexpr std::size_t kFirstSlots = 4096;
// The most cells Reserve makes room for.
constexpr std::size_t kMostReserved = std::size_t{1} << 20;
// The hash bits a slot keeps beside the text's number.
constexpr int kTagBits = 7;
constexpr std::uint32_t kTagMask = (1u << kTagBits) - 1;

std::uint32_t SlotOf(std::uint32_t number, std::uint32_t hash) {
    return (number + 1) << kTagBits | hash >> (32 - kTagBits);
}
bool SlotEmpty(std::uint32_t slot) {
    return slot == 0;
}
std::uint32_t SlotNumber(std::uint32_t slot) {
    return (slot >> kTagBits) - 1;
}
bool SlotTagMatches(std::uint32_t slot, std::uint32_t hash) {
    return (slot & kTagMask) == hash >> (32 - kTagBits);
}

}  // namespace

XlsWorkbook::XlsWorkbook() : slots_(kFirstSlots, 0u) {}

void XlsWorkbook::AddRow(const QStringList& cells) {
    if (RowCount() >= kMaxRows) throw TooLarge(QStringLiteral("65536 Zeilen"));
    if (cells.size() > kMaxColumns) throw TooLarge(QStringLiteral("256 Spalten"));
    for (const QString& cell : cells) {
        if (cell.size() > kMaxCellText) throw TooLarge(QStringLiteral("32767 Zeichen in einer Zelle"));
    }
    for (const QString& cell : cells) {
        if (cell.isEmpty()) {
            cells_.push_back(kNoString);
            continue;
        }
        ++references_;
        cells_.push_back(Share(cell));
    }
    rowEnds_.push_back(cells_.size());
    columns_ = std::max(columns_, cells.size());
}

void XlsWorkbook::AddRow(std::span<const std::string_view> cells) {
    if (RowCount() >= kMaxRows) throw TooLarge(QStringLiteral("65536 Zeilen"));
    if (cells.size() > static_cast<std::size_t>(kMaxColumns)) throw TooLarge(QStringLiteral("256 Spalten"));
    for (const std::string_view cell : cells) {
        // A text has at most as many UTF-16 units as UTF-8 bytes.
        if (cell.size() > static_cast<std::size_t>(kMaxCellText) &&
            FromUtf8Text(QByteArrayView(cell.data(), static_cast<qsizetype>(cell.size()))).size() >
                kMaxCellText)
            throw TooLarge(QStringLiteral("32767 Zeichen in einer Zelle"));
    }
    // The hashes of the row's ASCII texts first, their slots fetched into the cache while the next are
    // hashed.
    std::array<std::uint32_t, kMaxColumns> hashes;
    std::array<bool, kMaxColumns> ascii;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        ascii[i] = IsAscii(cells[i]);
        if (cells[i].empty() || !ascii[i]) continue;
        hashes[i] = StoredHash(cells[i], false);
        __builtin_prefetch(&slots_[hashes[i] & mask]);
    }
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::string_view cell = cells[i];
        if (cell.empty()) {
            cells_.push_back(kNoString);
            continue;
        }
        ++references_;
        cells_.push_back(
            ascii[i] ? ShareAscii(cell, hashes[i])
                     : Share(FromUtf8Text(QByteArrayView(cell.data(), static_cast<qsizetype>(cell.size())))));
    }
    rowEnds_.push_back(cells_.size());
    columns_ = std::max(columns_, static_cast<qsizetype>(cells.size()));
}

void XlsWorkbook::Reserve(std::size_t expected) {
    // Bounded, so that a sheet of many columns does not take its most up front. Room only reserved is not
    // touched until it is used.
    expected = std::min(expected, kMostReserved);
    cells_.reserve(expected);
    strings_.reserve(expected);
    characters_.reserve(expected * 16);
    std::size_t wanted = slots_.size();
    while (4 * expected > 3 * wanted)
        wanted *= 2;
    if (wanted > slots_.size()) RehashInto(wanted);
}

std::uint32_t XlsWorkbook::Share(const QString& text) {
    // The stored form goes to the end of the characters, and stays there only for a new text.
    const std::size_t offset = characters_.size();
    const bool wide = AppendCharacters(characters_, text);
    const std::string_view stored(characters_.data() + offset, characters_.size() - offset);
    const std::uint32_t hash = StoredHash(stored, wide);
    const std::size_t slot = Probe(hash, stored, wide);
    if (!SlotEmpty(slots_[slot])) {
        characters_.resize(offset);
        return SlotNumber(slots_[slot]);
    }
    return Add(slot, hash, offset, static_cast<std::size_t>(text.size()), wide);
}

std::uint32_t XlsWorkbook::ShareAscii(std::string_view text, std::uint32_t hash) {
    const std::size_t slot = Probe(hash, text, false);
    if (!SlotEmpty(slots_[slot])) return SlotNumber(slots_[slot]);
    const std::size_t offset = characters_.size();
    characters_.append(text);
    return Add(slot, hash, offset, text.size(), false);
}

std::string_view XlsWorkbook::Stored(const SharedString& text) const {
    return {characters_.data() + text.offset, std::size_t{text.length} * (text.wide ? 2 : 1)};
}

std::size_t XlsWorkbook::Probe(std::uint32_t hash, std::string_view stored, bool wide) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const std::uint32_t entry = slots_[slot];
        if (SlotEmpty(entry)) return slot;
        if (!SlotTagMatches(entry, hash)) continue;
        const SharedString& shared = strings_[SlotNumber(entry)];
        if (shared.wide == wide && Stored(shared) == stored) return slot;
    }
}

std::uint32_t XlsWorkbook::Add(std::size_t slot, std::uint32_t hash, std::size_t offset, std::size_t length,
                               bool wide) {
    const auto number = static_cast<std::uint32_t>(strings_.size());
    slots_[slot] = SlotOf(number, hash);
    strings_.push_back({offset, length, wide});
    if (4 * strings_.size() > 3 * slots_.size()) Grow();
    return number;
}

void XlsWorkbook::Grow() {
    RehashInto(slots_.size() * 2);
}

void XlsWorkbook::RehashInto(std::size_t slotCount) {
    // The slots keep only part of the hash: each text's is found again.
    slots_.assign(slotCount, 0u);
    const std::size_t mask = slots_.size() - 1;
    for (std::uint32_t number = 0; number < strings_.size(); ++number) {
        const SharedString& text = strings_[number];
        const std::uint32_t hash = StoredHash(Stored(text), text.wide);
        std::size_t slot = hash & mask;
        while (!SlotEmpty(slots_[slot]))
            slot = (slot + 1) & mask;
        slots_[slot] = SlotOf(number, hash);
    }
}

void XlsWorkbook::Save(const QString& path) const {
    // A first run counts the bytes: the compound file's header and the globals name sizes and places of
    // what follows them. The second writes the stream to the file a block at a time.
    std::vector<std::uint16_t> sstLengths;
    ByteCount globals;
    WriteGlobals(globals, 0, sstLengths, true);
    ByteCount sheet;
    WriteSheet(sheet);
    // A stream shorter than the cutoff is padded with zeros.
    const qsizetype streamSize = std::max<qsizetype>(globals.Size() + sheet.Size(), kMiniStreamCutoff);
    if (streamSize > std::numeric_limits<std::int32_t>::max() - kSectorSize)
        throw TooLarge(QStringLiteral("2 GB"));
    const CompoundFile compound(streamSize);

    QSaveFile file(path);
    if (!OpenForWriting(file)) throw WriteFailure(file);
    const auto put = [&file](const std::string& bytes) {
        if (!WriteAll(file, QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size()))))
            throw WriteFailure(file);
    };
    try {
        put(compound.Header());
        Bytes stream(0, &file);
        WriteGlobals(stream, static_cast<std::uint32_t>(globals.Size()), sstLengths, false);
        WriteSheet(stream);
        // The stream's last sector is filled up with zeros beyond the stream's length.
        stream.Zeros(static_cast<qsizetype>(compound.DirectorySector()) * kSectorSize - stream.Size());
        stream.Flush();
        put(compound.Directory());
        put(compound.Fat());
        put(compound.Difat());
        if (!file.commit()) throw WriteFailure(file);
    } catch (const Error&) {
        file.cancelWriting();
        throw;
    }
}

template <typename Out>
void XlsWorkbook::WriteGlobals(Out& out, std::uint32_t sheetPosition, std::vector<std::uint16_t>& sstLengths,
                               bool measure) const {
    AppendBof(out, 0x0005);
    out.Record(kCodepage, 2);
    out.U16(1200);  // UTF-16
    AppendWindow1(out);
    AppendFonts(out);
    AppendFormats(out);
    out.Record(kBoundSheet, static_cast<std::uint16_t>(8 + kSheetName.size()));
    out.U32(sheetPosition);
    out.U16(0);  // visible worksheet
    AppendShortText(out, kSheetName);
    SstWriter(out, references_, strings_, characters_, sstLengths, measure);
    out.Record(kEof, 0);
}

template <typename Out>
void XlsWorkbook::WriteSheet(Out& out) const {
    AppendBof(out, 0x0010);
    out.Record(kDimensions, 14);
    out.U32(0);
    out.U32(columns_ > 0 ? static_cast<std::uint32_t>(rowEnds_.size()) : 0);
    out.U16(0);
    out.U16(static_cast<std::uint16_t>(columns_));
    out.U16(0);
    std::size_t cell = 0;
    for (std::size_t r = 0; r < rowEnds_.size(); ++r) {
        for (std::uint16_t c = 0; cell < rowEnds_[r]; ++c)
            AppendCell(out, static_cast<std::uint16_t>(r), c, cells_[cell++]);
    }
    AppendWindow2(out);
    out.Record(kEof, 0);
}

}  // namespace vermalto
