#pragma once
// An Excel 97-2003 workbook (BIFF8 records in an OLE2 compound file) with one sheet whose cells are all
// text, so a value such as "0.0000" keeps its digits.

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vermalto {

class XlsWorkbook {
  public:
    // The most rows one sheet of the format holds.
    static constexpr int kMaxRows = 65536;

    XlsWorkbook();

    // Appends one row; its cells go to columns A, B, ... (an empty text gives a blank cell). Rows beyond
    // kMaxRows, more than 256 cells or a cell of more than 32767 characters are refused with an Error
    // (Overflow) that names the limit; the workbook stays as it was.
    void AddRow(const QStringList& cells);
    // The same for cells given as UTF-8 bytes (as FromUtf8Text reads them).
    void AddRow(std::span<const std::string_view> cells);
    // Makes room for about `cells` cells up front, so that a large sheet is not rehashed as it grows.
    void Reserve(std::size_t expected);
    int RowCount() const { return static_cast<int>(rowEnds_.size()); }

    // Writes the workbook whole or not at all (a work file renamed over the target when complete); throws
    // Error when the file cannot be written, and the target then stays as it was.
    void Save(const QString& path) const;

    // A distinct text of the shared string table: its characters in `characters_` as the table stores
    // them, one byte each when every UTF-16 unit fits one (compressed), two otherwise.
    struct SharedString {
        std::uint64_t offset : 47;
        std::uint64_t length : 16;  // UTF-16 units
        std::uint64_t wide : 1;
    };

  private:
    // The number of the text in the shared string table; a new text is added.
    std::uint32_t Share(const QString& text);
    // The same for a text of ASCII bytes, whose hash (StoredHash) is known.
    std::uint32_t ShareAscii(std::string_view text, std::uint32_t hash);
    // The slot of the stored form of a text (its bytes as the table keeps them): the slot that holds it, or
    // the empty slot where it goes.
    std::size_t Probe(std::uint32_t hash, std::string_view stored, bool wide) const;
    // Takes the text stored at `offset` of `characters_` into the empty slot.
    std::uint32_t Add(std::size_t slot, std::uint32_t hash, std::size_t offset, std::size_t length,
                      bool wide);
    void Grow();
    // The slots made anew, `slotCount` of them (a power of two), every text entered again.
    void RehashInto(std::size_t slotCount);
    std::string_view Stored(const SharedString& text) const;

    // The BIFF8 records of the workbook to `out`: the globals with the shared string table, then the sheet
    // at `sheetPosition` of the stream.
    template <typename Out>
    void WriteGlobals(Out& out, std::uint32_t sheetPosition, std::vector<std::uint16_t>& sstLengths,
                      bool measure) const;
    template <typename Out>
    void WriteSheet(Out& out) const;

    // The cells in row order as numbers of shared strings (an empty cell has none), and where each row ends.
    std::vector<std::uint32_t> cells_;
    std::vector<std::size_t> rowEnds_;
    qsizetype columns_ = 0;
    std::uint32_t references_ = 0;  // cells with a shared string
    std::vector<SharedString> strings_;
    std::string characters_;
    // Open addressing over the texts' hashes, at most three quarters full, a power of two of slots. A slot
    // holds the text's number plus one (0: empty) above 7 bits of its hash, so that most other texts are
    // passed over without reading them.
    std::vector<std::uint32_t> slots_;
};

}  // namespace vermalto
