#pragma once
// A written .xls read back by Debian's xlrd (python3-xlrd, installed by the set-up), for tests of the export.

#include <QProcess>
#include <QString>

namespace vermalto::testing {

// The cells of the first sheet, one line per row, cells separated by TAB; "<xlrd failed: …>" when the file
// does not read.
inline QString ReadWorkbook(const QString& path) {
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, xlrd\n"
                                 "sheet = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                                 "for r in range(sheet.nrows):\n"
                                 "    print('\\t'.join(str(c.value) for c in sheet.row(r)))\n"),
                  path});
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return QStringLiteral("<xlrd failed: ") + QString::fromUtf8(python.readAllStandardError()) + u'>';
    return QString::fromUtf8(python.readAllStandardOutput());
}

}  // namespace vermalto::testing
