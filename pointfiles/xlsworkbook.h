#pragma once
// An Excel 97-2003 workbook (BIFF8 records in an OLE2 compound file) with one sheet whose cells are all
// text, so a value such as "0.0000" keeps its digits.

#include <QString>
#include <QStringList>

#include <vector>

namespace vermalto {

class XlsWorkbook {
  public:
    // The most rows one sheet of the format holds.
    static constexpr int kMaxRows = 65536;

    // Appends one row; its cells go to columns A, B, ... Rows beyond kMaxRows are refused with an Error.
    void AddRow(const QStringList& cells);
    int RowCount() const { return static_cast<int>(rows_.size()); }

    // Writes the workbook whole or not at all; throws Error when the file cannot be written.
    void Save(const QString& path) const;

  private:
    std::vector<QStringList> rows_;
};

}  // namespace vermalto
