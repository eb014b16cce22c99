#pragma once
// The general export writers: blank- and tab-separated text (types 1, 2), semicolon text (type 4), the
// Geograf coordinate list with fixed columns (type 8) and the Excel 97-2003 workbook (type 3).
//
// The text writers read table "Daten" of state.PunktDatenbank in one pass in stored order and write the
// fields named by state.ExportSpaltenNr (field numbers separated by ","; entries that are no whole number
// from 1 to 40 are passed over) into state.ExportDatei. A record whose chosen sYe, sXe, sYeZiel or sXeZiel is
// empty (or holds no value) is not written and counted; the count is reported at the end. The workbook
// holds the chosen columns of the point grid's rows in the order the grid shows them, without the rows the
// row filter skips.
//
// Every writer writes Windows-1252 text with CR LF through a work file beside the target that replaces it
// only when complete; a file that cannot be created or written, and records or grid rows that cannot be
// read, throw Error and leave the target as it was.

#include "foundation/maincontrols.h"
#include "foundation/sharedstate.h"

#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <QStringView>

#include <string_view>
#include <vector>

namespace vermalto {

// The field numbers (1 to 40) of an export column list, in list order.
std::vector<int> ExportFieldNumbers(const QString& exportSpaltenNr);

// A text file written through a work file: text is encoded to Windows-1252 and written in blocks; Commit
// replaces the target. Without Commit (a failure on the way) the target stays as it was.
class ExportTextFile {
  public:
    // Throws Error when the work file cannot be created.
    explicit ExportTextFile(const QString& path);
    void Write(QStringView text);
    // The same for a text given as UTF-8 bytes (a stored field); ASCII is written as it is.
    void WriteUtf8(std::string_view text);
    // Bytes known to be ASCII, written as they are.
    void WriteAscii(std::string_view bytes);
    // Writes what is left and renames the work file over the target; throws Error on failure.
    void Commit();

  private:
    void Flush();

    QString path_;
    QSaveFile file_;
    QByteArray encoded_;  // the block in Windows-1252
};

// One record of fixed-column lines. An item placed at a 1-based column is preceded by blanks up to that
// column; when the line already reaches past it, the line ends with CR LF and the item starts on a new
// line after column − 1 blanks. Items are written as they are. One object serves record after record.
class FixedColumnRecord {
  public:
    void Place(int column, QStringView item);
    // The item right-aligned in `width` characters (padded with blanks on the left; a longer one whole).
    void PlaceRight(int column, QStringView item, int width);
    // An item directly after the previous one.
    void Add(QStringView item);
    // Ends the record with CR LF and gives its text; the next item begins a new record.
    const QString& End();

  private:
    void MoveTo(int column);

    QString text_;
    qsizetype lineStart_ = 0;
    bool ended_ = false;
};

// A value with the mask "0.000" when it reads as a number, else unchanged.
QString GeografNumber(QStringView value);
// The Geograf record of a record line (already trimmed of blanks): its blank-separated fields 1 to 5 as
// point number (column 1, right-aligned in 15), code (column 18, in 8) and three numbers (columns 28, 41
// and 54, each "0.000" in 11); the fifth only when it is not empty.
void GeografRecord(QStringView line, FixedColumnRecord& record);
QString GeografRecord(QStringView line);

// Type 1 (separator " ") and type 2 (TAB).
void AsciiExport(MainWindowControls& controls, SharedState& state, const QString& separator);
// Type 4.
void ExcelCsvExport(MainWindowControls& controls, SharedState& state);
// Type 8.
void GeografIn(MainWindowControls& controls, SharedState& state);
// Type 3. More rows than one sheet holds get a message before anything is written.
void ExcelXlsExport(MainWindowControls& controls, SharedState& state);
// The row filter of type 3: skips a row whose sYe (ExportLageFlag False) or sBgZiel (True) is empty or
// blank, and reports progress.
void GridKooDb_ExportZeilePruefen(MainWindowControls& controls, SharedState& state, int row, int rowCount,
                                  bool& skip);

}  // namespace vermalto
