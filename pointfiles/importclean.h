#pragma once
// The clean-up of point-file lines before import: each line of the eight import formats becomes a list of
// TAB-separated fields (point number, code and three coordinates; a Varnel line keeps time, latitude and
// longitude in front), or is rejected as faulty, or skipped (the Orve header).

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace vermalto {

// The import formats by the open dialog's 1-based filter index.
inline constexpr int kFormatGeografAll = 1;
inline constexpr int kFormatGeografIn = 2;
inline constexpr int kFormatGeografPkt = 3;
inline constexpr int kFormatGeografPcblh = 4;
inline constexpr int kFormatExcel = 5;
inline constexpr int kFormatPblhTab = 6;
inline constexpr int kFormatVarnel = 7;
inline constexpr int kFormatOrve = 8;

// A UTF-8 byte-order mark and a UTF-8 degree sign as their bytes read in Windows-1252: the import drops the
// first at the start of a file and reads the second as "°".
inline const QString kUtf8Mark = QStringLiteral("\u00EF\u00BB\u00BF");
inline const QString kUtf8Degree = QStringLiteral("\u00C2°");

// The fields of a cleaned line split at TAB, each trimmed of blanks, as GetField gives them, without
// copying: the views point into the line, which must outlive them.
class TabFields {
  public:
    void Split(QStringView line);
    // Field n counted from 1; the empty text when the line has fewer fields.
    QStringView operator[](int n) const {
        return n >= 1 && n <= static_cast<int>(fields_.size()) ? fields_[static_cast<size_t>(n - 1)]
                                                               : QStringView();
    }

  private:
    std::vector<QStringView> fields_;
};

// Removes the blank behind a degree, minute or seconds sign, in three single passes from left to right:
// "° " becomes "°", then "' " becomes "'", then "'' " becomes a double quote. Two apostrophes followed by two
// blanks thus become a double quote as well.
void MergeAngleSigns(QString& line);

// Whether a Varnel file's first line is its header: the first ";"-separated field, without double quotes and
// trimmed, reads "Zeit".
bool IsVarnelHeader(QStringView rawLine);

// The last part of a path, split at "/" and at "\", trimmed of blanks.
QString LastPathComponent(QStringView path);

enum class LineVerdict {
    Record,  // the line is cleaned and goes on to a record
    Faulty,  // the line is rejected and counted as faulty
    Skipped  // the line is passed over without being counted (the Orve header)
};

// Cleans the lines of one import run. Keeps what spans lines: the custom-coordinates flag of the Excel
// format and the Orve track whose point numbers come from the file name and the first accepted line.
class LineCleaner {
  public:
    // `importPath` is the path of the user's file; the Orve format names its points after it.
    explicit LineCleaner(QString importPath) : importPath_(std::move(importPath)) {}

    // From the first Excel line that holds "custom_coords" on, each line gets its point number doubled in
    // front as its code.
    void SetCustomCoordinates() { customCoordinates_ = true; }
    bool CustomCoordinates() const { return customCoordinates_; }

    // Cleans the line in place for the format of the filter index; other indexes leave it as it is.
    LineVerdict Clean(int filterIndex, QString& line);

  private:
    void CleanGeograf(QString& line);
    void CleanExcel(QString& line);
    LineVerdict CleanVarnel(QString& line);
    LineVerdict CleanOrve(QString& line);
    void PrependFirstField(QString& line);

    QString importPath_;
    bool customCoordinates_ = false;
    TabFields fields_;

    // Orve: accepted lines so far, the time of the first one, and the parts of the file name.
    std::int32_t orveLines_ = 0;
    QString orveFirstTime_;
    QString orveDate_;
    QString orveFileTime_;
    QString orveTrack_;
};

}  // namespace vermalto
