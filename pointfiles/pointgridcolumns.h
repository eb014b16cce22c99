#pragma once
// The columns of the point grid after an import: captions and widths by the field names of "Daten".

#include <QString>

#include <vector>

namespace vermalto {

// One column of the point grid after an import: the field name, its caption and width (twips).
struct PointGridColumn {
    QString key;
    QString caption;
    int width = 1300;
    bool visible = true;
};
// The column settings in the order in which they are tested against each column's caption.
const std::vector<PointGridColumn>& PointGridColumns();

// The caption of a field of "Daten" in the point grid (its name where the settings give none).
QString PointGridCaption(int field);

}  // namespace vermalto
