// The .xls workbook, read back with Debian's xlrd (python3-xlrd, installed by the set-up): every cell is text
// and equals the text stored, whatever its characters and length, up to the format's 65,536 rows.

#include "pointfiles/xlsworkbook.h"

#include "base/errors.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <string>
#include <string_view>
#include <vector>

namespace vermalto {
namespace {

using testing::TempFolder;

// Reads the first sheet with formatting information (so blank cells and cell formats are seen) and prints
// sheet names, cells, cell types, the number formats of the text cells, whether the string table's index
// (EXTSST) points at its strings and xlrd's own warnings as JSON.
constexpr char kReader[] = R"(
import io, json, struct, sys, xlrd
from xlrd import compdoc
log = io.StringIO()
book = xlrd.open_workbook(sys.argv[1], logfile=log, formatting_info=True)
sheet = book.sheet_by_index(0)
rows, types, formats = [], set(), set()
for r in range(sheet.nrows):
    row = []
    for c in range(sheet.row_len(r)):
        cell = sheet.cell(r, c)
        types.add(cell.ctype)
        if cell.ctype == xlrd.XL_CELL_TEXT:
            formats.add(book.format_map[book.xf_list[cell.xf_index].format_key].format_str)
        row.append(cell.value)
    rows.append(row)

# xlrd skips EXTSST; check that each of its entries points at the header of the string it names.
stream = compdoc.CompDoc(open(sys.argv[1], 'rb').read(), logfile=log).get_named_stream('Workbook')
records, pos = [], 0
while pos + 4 <= len(stream):
    rtype, size = struct.unpack_from('<HH', stream, pos)
    records.append((rtype, pos, stream[pos + 4:pos + 4 + size]))
    pos += 4 + size
    if rtype == 0x000A and len(records) > 1 and records[0][0] == 0x0809: break
i = next(k for k, r in enumerate(records) if r[0] == 0x00FC)
starts, unique = [], struct.unpack_from('<I', records[i][2], 4)[0]
rec, off = i, 8
for n in range(unique):
    if off == len(records[rec][2]): rec, off = rec + 1, 0
    starts.append((records[rec][1] + 4 + off, off + 4))
    cch, flags = struct.unpack_from('<HB', records[rec][2], off)
    off += 3
    left, width = cch, 2 if flags & 1 else 1
    while True:
        take = min(left, (len(records[rec][2]) - off) // width)
        off += take * width
        left -= take
        if left == 0: break
        rec, off = rec + 1, 0
        width = 2 if records[rec][2][0] & 1 else 1
        off = 1
ext = next(r for r in records if r[0] == 0x00FF)[2]
dsst = struct.unpack_from('<H', ext, 0)[0]
buckets = [struct.unpack_from('<IH', ext, 2 + 8 * k) for k in range((len(ext) - 2) // 8)]
extsst = buckets == [starts[k] for k in range(0, unique, dsst)] and len(buckets) <= 128

json.dump({"sheets": book.sheet_names(), "rows": rows, "types": sorted(types),
           "formats": sorted(formats), "extsst": extsst, "log": log.getvalue()}, sys.stdout)
)";

struct ReadBack {
    QStringList sheets;
    std::vector<QStringList> rows;
    std::vector<int> types;
    QStringList formats;
    bool extSstMatches = false;
    QString log;
};

ReadBack ReadWithXlrd(const QString& path) {
    QProcess python;
    // Debian's own Python, where python3-xlrd lives; another one may come first on PATH.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromUtf8(kReader), path});
    EXPECT_TRUE(python.waitForFinished(300000));
    const QByteArray output = python.readAllStandardOutput();
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString()
                                    << "\n(the set-up installs python3-xlrd)";
    const QJsonObject json = QJsonDocument::fromJson(output).object();
    ReadBack result;
    for (const QJsonValue& name : json[u"sheets"].toArray())
        result.sheets << name.toString();
    for (const QJsonValue& row : json[u"rows"].toArray()) {
        QStringList cells;
        for (const QJsonValue& cell : row.toArray())
            cells << cell.toString(QStringLiteral("<not text>"));
        result.rows.push_back(cells);
    }
    for (const QJsonValue& type : json[u"types"].toArray())
        result.types.push_back(type.toInt());
    for (const QJsonValue& format : json[u"formats"].toArray())
        result.formats << format.toString();
    result.extSstMatches = json[u"extsst"].toBool();
    result.log = json[u"log"].toString();
    return result;
}

// The rows as xlrd shows them: every row as wide as the widest, missing cells empty.
std::vector<QStringList> Padded(std::vector<QStringList> rows) {
    qsizetype width = 0;
    for (const QStringList& row : rows)
        width = std::max(width, row.size());
    for (QStringList& row : rows)
        while (row.size() < width)
            row << QString();
    return rows;
}

quint32 HeaderField(const QString& path, int offset) {
    const QByteArray bytes = TempFolder::Bytes(path);
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<quint8>(bytes.at(offset + i));
    return value;
}

void ExpectSameCells(const QString& path, const std::vector<QStringList>& rows) {
    const ReadBack back = ReadWithXlrd(path);
    EXPECT_EQ(back.log, QString()) << "xlrd warned";
    EXPECT_EQ(back.sheets, QStringList{QStringLiteral("Tabelle1")});
    EXPECT_TRUE(back.extSstMatches);
    const std::vector<QStringList> expected = Padded(rows);
    ASSERT_EQ(back.rows.size(), expected.size());
    for (std::size_t r = 0; r < expected.size(); ++r)
        ASSERT_EQ(back.rows[r], expected[r]) << "row " << r;
    // Text cells (1), blank cells (6) and the padding xlrd adds (0) only; every text cell formatted "@".
    for (const int type : back.types)
        EXPECT_TRUE(type == 0 || type == 1 || type == 6) << type;
    if (!rows.empty()) {
        EXPECT_EQ(back.formats, QStringList{QStringLiteral("@")});
    }
}

TEST(XlsWorkbook, CellsReadBackAsTheirTexts) {
    const QString latinLong = QString(10000, u'x') + QStringLiteral("ende");
    const QString wideLong = QString(9000, u'ä') + QStringLiteral("€");
    // Pairs of UTF-16 units; one of the record breaks falls between the two units of a pair.
    QString surrogates;
    for (int i = 0; i < 5001; ++i)
        surrogates += QStringLiteral("𝄞");
    const std::vector<QStringList> rows = {
        {QStringLiteral("     17"), QStringLiteral("12"), QStringLiteral("0.0000"), QStringLiteral("-0.0010"),
         QStringLiteral("0017")},
        {QStringLiteral("Höhe Äöü ß"), QStringLiteral("52°30'12.34567\""), QString(),
         QStringLiteral("Fehler"), QStringLiteral("°'\"-Eingabeformat?")},
        {QStringLiteral("12 €"), QStringLiteral("測量"), QStringLiteral("a;b\tc"), QStringLiteral("\r\n")},
        {},
        {QString(), QString(), QStringLiteral("nur dritte Spalte")},
        {latinLong, wideLong, surrogates},
        {QStringLiteral("0.0000"), QStringLiteral("Höhe Äöü ß"), latinLong},  // shared strings again
    };
    XlsWorkbook book;
    for (const QStringList& row : rows)
        book.AddRow(row);
    EXPECT_EQ(book.RowCount(), static_cast<int>(rows.size()));

    TempFolder folder;
    const QString path = folder.PathOf(QStringLiteral("export.xls"));
    book.Save(path);
    EXPECT_EQ(TempFolder::Bytes(path).size() % 512, 0);
    ExpectSameCells(path, rows);
}

// Enough strings that the shared string table runs through many CONTINUE records, breaking strings of
// every length at every position.
TEST(XlsWorkbook, SharedStringTableAcrossManyRecords) {
    std::vector<QStringList> rows;
    for (int r = 0; r < 3000; ++r) {
        QStringList row;
        for (int c = 0; c < 4; ++c) {
            const QChar fill = c % 2 == 0 ? QChar(u'a' + r % 26) : QChar(0x0100 + r % 200);
            row << QString::number(r) + u'/' + QString((r * 7 + c * 13) % 97, fill);
        }
        rows.push_back(row);
    }
    XlsWorkbook book;
    for (const QStringList& row : rows)
        book.AddRow(row);
    TempFolder folder;
    const QString path = folder.PathOf(QStringLiteral("many.xls"));
    book.Save(path);
    ExpectSameCells(path, rows);
}

TEST(XlsWorkbook, EmptyWorkbookIsAValidFile) {
    TempFolder folder;
    const QString path = folder.PathOf(QStringLiteral("empty.xls"));
    XlsWorkbook().Save(path);
    ExpectSameCells(path, {});
}

// 65,536 rows of six columns: the file outgrows the 109 FAT sectors the header lists, so the FAT goes on in
// DIFAT sectors. A further row is refused.
TEST(XlsWorkbook, FullSheetNeedsDifatSectors) {
    std::vector<QStringList> rows;
    rows.reserve(XlsWorkbook::kMaxRows);
    XlsWorkbook book;
    for (int r = 0; r < XlsWorkbook::kMaxRows; ++r) {
        const QString n = QString::number(r);
        rows.push_back({QStringLiteral("P") + n, QStringLiteral("12"),
                        QStringLiteral("32512") + n + QStringLiteral(".1230"),
                        QStringLiteral("5612") + n + QStringLiteral(".4560"), QStringLiteral("0.0000"),
                        QStringLiteral("Höhe ") + n});
        book.AddRow(rows.back());
    }
    try {
        book.AddRow({QStringLiteral("zu viel")});
        ADD_FAILURE() << "row 65,537 accepted";
    } catch (const Error& error) {
        EXPECT_EQ(error.kind(), ErrorKind::Overflow);
        EXPECT_TRUE(error.description().contains(QStringLiteral("65536 Zeilen"))) << error.what();
    }
    EXPECT_EQ(book.RowCount(), XlsWorkbook::kMaxRows);

    TempFolder folder;
    const QString path = folder.PathOf(QStringLiteral("full.xls"));
    book.Save(path);
    EXPECT_GT(HeaderField(path, 44), 109u);  // FAT sectors
    EXPECT_GT(HeaderField(path, 72), 0u);    // DIFAT sectors
    ExpectSameCells(path, rows);
}

TEST(XlsWorkbook, RefusesWhatTheFormatCannotHold) {
    XlsWorkbook book;
    EXPECT_THROW(book.AddRow(QStringList(257, QStringLiteral("x"))), Error);
    EXPECT_THROW(book.AddRow({QString(32768, u'x')}), Error);
    EXPECT_EQ(book.RowCount(), 0);
    book.AddRow(QStringList(256, QStringLiteral("x")));
    book.AddRow({QString(32767, u'x')});
    EXPECT_EQ(book.RowCount(), 2);
}

// Cells given as UTF-8 bytes make the workbook their texts make, byte for byte: ASCII, Latin-1, wide and
// surrogate texts, empty cells, and texts shared between rows given either way. The limits count UTF-16
// units, not bytes.
TEST(XlsWorkbook, Utf8CellsGiveTheWorkbookTheirTextsGive) {
    QString surrogates;
    for (int i = 0; i < 3000; ++i)
        surrogates += QStringLiteral("𝄞");
    const std::vector<QStringList> rows = {
        {QStringLiteral("     17"), QStringLiteral("0.0000"), QString(), QStringLiteral("Höhe Äöü ß")},
        {QStringLiteral("12 €"), QStringLiteral("測量"), surrogates, QString(9000, u'ä')},
        {QStringLiteral("0.0000"), QStringLiteral("Höhe Äöü ß"), QStringLiteral("測量"), QStringLiteral("x")},
        {},
        {QStringLiteral("12 €"), QString(), QStringLiteral("     17"), QString(20000, u'y')},
    };
    XlsWorkbook texts;
    XlsWorkbook bytes;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        texts.AddRow(rows[r]);
        if (r == 2) {
            bytes.AddRow(rows[r]);  // the other form in the same workbook
            continue;
        }
        std::vector<std::string> utf8;
        for (const QString& cell : rows[r])
            utf8.push_back(cell.toStdString());
        const std::vector<std::string_view> views(utf8.begin(), utf8.end());
        bytes.AddRow(views);
    }
    TempFolder folder;
    const QString textPath = folder.PathOf(QStringLiteral("texts.xls"));
    const QString bytePath = folder.PathOf(QStringLiteral("bytes.xls"));
    texts.Save(textPath);
    bytes.Save(bytePath);
    EXPECT_EQ(TempFolder::Bytes(bytePath), TempFolder::Bytes(textPath));
    ExpectSameCells(bytePath, rows);

    XlsWorkbook limits;
    const std::string wideMost = QString(32767, u'ä').toStdString();  // 65,534 bytes
    const std::string wideTooMany = QString(32768, u'ä').toStdString();
    const std::string asciiTooMany(32768, 'x');
    const std::vector<std::string_view> tooManyColumns(257, "x");
    EXPECT_THROW(limits.AddRow(std::vector<std::string_view>{wideTooMany}), Error);
    EXPECT_THROW(limits.AddRow(std::vector<std::string_view>{asciiTooMany}), Error);
    EXPECT_THROW(limits.AddRow(tooManyColumns), Error);
    EXPECT_EQ(limits.RowCount(), 0);
    limits.AddRow(std::vector<std::string_view>{wideMost});
    EXPECT_EQ(limits.RowCount(), 1);
}

TEST(XlsWorkbook, UnwritableFileIsAnErrorAndLeavesNothing) {
    TempFolder folder;
    const QString path = folder.PathOf(QStringLiteral("fehlt/export.xls"));
    XlsWorkbook book;
    book.AddRow({QStringLiteral("1")});
    try {
        book.Save(path);
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(error.kind(), ErrorKind::EngineError);
        EXPECT_FALSE(error.description().isEmpty());
    }
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(folder.Files().isEmpty());
}

}  // namespace
}  // namespace vermalto
