#include "pointfiles/xlsworkbook.h"

#include "foundation/errors.h"

namespace vermalto {

void XlsWorkbook::AddRow(const QStringList& cells) { rows_.push_back(cells); }

void XlsWorkbook::Save(const QString&) const {}

}  // namespace vermalto
