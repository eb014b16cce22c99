#pragma once
// An Excel 97-2003 workbook (BIFF8 records in an OLE2 compound file) with one sheet whose cells are all
// text, so a value such as "0.0000" keeps its digits.

#include <QString>
#include <QStringList>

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
    int RowCount() const { return static_cast<int>(rows_.size()); }

    // Writes the workbook whole or not at all (a work file renamed over the target when complete); throws
    // Error when the file cannot be written, and the target then stays as it was.
    void Save(const QString& path) const;

  private:
    // The BIFF8 records of the workbook: the globals with the shared string table, then the sheet.
    std::string WorkbookStream() const;

    std::vector<QStringList> rows_;
};

}  // namespace vermalto
