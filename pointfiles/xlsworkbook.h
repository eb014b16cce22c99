#pragma once
// An Excel 97-2003 workbook (BIFF8 records in an OLE2 compound file) with one sheet whose cells are all
// text, so a value such as "0.0000" keeps its digits.

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vermalto {

class XlsWorkbook {
  public:
    // The most rows one sheet of the format holds.
    static constexpr int kMaxRows = 65536;

    // Appends one row; its cells go to columns A, B, ... (an empty text gives a blank cell). Rows beyond
    // kMaxRows, more than 256 cells or a cell of more than 32767 characters are refused with an Error
    // (Overflow) that names the limit; the workbook stays as it was.
    void AddRow(const QStringList& cells);
    int RowCount() const { return static_cast<int>(rowEnds_.size()); }

    // Writes the workbook whole or not at all (a work file renamed over the target when complete); throws
    // Error when the file cannot be written, and the target then stays as it was.
    void Save(const QString& path) const;

    // A distinct text of the shared string table: its characters in `characters_` as the table stores
    // them, one byte each when every UTF-16 unit fits one (compressed), two otherwise.
    struct SharedString {
        std::size_t offset;
        std::uint16_t length;  // UTF-16 units
        bool wide;
    };

  private:
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t number = 0;
    };

    // The number of the text in the shared string table; a new text is added.
    std::uint32_t Share(const QString& text);
    bool Equal(const SharedString& shared, const QString& text) const;
    void Grow();

    // The BIFF8 records of the workbook: the globals with the shared string table, then the sheet.
    std::string WorkbookStream() const;

    // The cells in row order as numbers of shared strings (an empty cell has none), and where each row ends.
    std::vector<std::uint32_t> cells_;
    std::vector<std::size_t> rowEnds_;
    qsizetype columns_ = 0;
    std::uint32_t references_ = 0;  // cells with a shared string
    std::vector<SharedString> strings_;
    std::string characters_;
    // Open addressing over the texts' hashes, at most half full; a power of two of slots.
    std::vector<Slot> slots_;
};

}  // namespace vermalto
