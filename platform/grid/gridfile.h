#pragma once
// The grid's files: its own file (columns and rows with check marks, so a grid comes back exactly as it was
// saved) and the export of its rows as text or as a spreadsheet file. Both write atomically: a work file
// replaces the target only when complete.
//
// The own file is Windows-1252 text with CR LF line ends:
//   VermaltoGrid <TAB> 1
//   Columns <TAB> n            then n lines: key, caption, width (twips), visible (0/1), fitting width
//   Rows <TAB> m               then m lines: check mark (0/1) and one cell per column
// Cells are escaped (\\ \t \r \n, and \uXXXX for characters outside the code page), so nothing is lost.

#include "platform/grid/grid.h"

#include <QString>

#include <optional>
#include <vector>

namespace vermalto {

// What a grid file holds.
struct GridFileContent {
    std::vector<GridColumn> columns;
    std::vector<GridListRow> rows;
};

// Writes the grid's columns and rows (bound or not) as its own file. False when it cannot be written.
bool WriteGridFile(const Grid& grid, const QString& path);
// Reads a grid file: nothing when the file is missing, damaged, not complete, or more than memory holds.
// Counts are checked against what the file holds before anything is reserved for them.
std::optional<GridFileContent> ReadGridFile(const QString& path) noexcept;

// Exports the listed columns (numbers separated by "," or ";"; empty: all) of every row: as text, one
// CR LF line per row with the texts joined by the separator and no header (Windows-1252); or as a
// spreadsheet file (UTF-8 XML) with a caption row. Raises the grid's onExportRow per row, which may skip
// it. False when the file cannot be written.
bool ExportGridFile(const Grid& grid, const QString& path, GridExportFormat format, const QString& columns,
                    const QString& separator);

}  // namespace vermalto
