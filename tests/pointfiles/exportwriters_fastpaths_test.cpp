// The text writers' shortcuts give what the general conversions give: the Geograf number mask read straight
// from plain decimal digits, and ASCII blocks written without the Windows-1252 converter next to blocks
// that need it.

#include "pointfiles/exportwriters.h"

#include "base/codec.h"
#include "base/numtext.h"
#include "exporttestbed.h"
#include "tests/support/filebytes.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <exception>
#include <random>

namespace vermalto {
namespace {

using testing::ExportTestbed;
using testing::ReadBytes;

// The mask as the general path makes it: the number CDbl reads, through FormatMask; a text that is no
// number stays as it is.
QString GeneralGeografNumber(const QString& value) {
    if (value.isEmpty()) return {};
    try {
        return FormatMask(CDbl(value), u"0.000");
    } catch (const std::exception&) {
        return value;
    }
}

TEST(ExportFastPaths, GeografNumberAsTheGeneralConversion) {
    const char* const edges[] = {"0",
                                 "-0",
                                 "00",
                                 "-0.0004",
                                 "-0.0005",
                                 "0.0005",
                                 "0.00049999999",
                                 "9.9995",
                                 "-9.9995",
                                 "9.99949",
                                 "999.9995",
                                 "5.",
                                 ".5",
                                 "-.5",
                                 "+5",
                                 " 5",
                                 "5 ",
                                 "1e3",
                                 "1,5",
                                 "-",
                                 ".",
                                 "-.",
                                 "1.2.3",
                                 "--1",
                                 "0x10",
                                 "١٢",
                                 "12.34567",
                                 "-2.5",
                                 "7",
                                 "1.23456789012345",
                                 "1.234567890123455",
                                 "123456789012345",
                                 "1234567890123456",
                                 "999999999999999.5",
                                 "99999999999999.9995",
                                 "000000000000000000001.5",
                                 "0.000000000000000000001",
                                 "-0.000000000000000000001",
                                 "1.50000000000000000000",
                                 "0.0004999999999999999",
                                 "9.99949999999999999",
                                 "1000000000000000000000",
                                 "32500073.1000",
                                 "5700041.7000"};
    for (const char* edge : edges) {
        const QString value = QString::fromUtf8(edge);
        EXPECT_EQ(GeografNumber(value), GeneralGeografNumber(value)) << edge;
    }

    // Decimals of every length around the limits of 15 significant and 15 integer digits, with the digits
    // that round (4, 5, 9) more often than others.
    std::mt19937 random(20240517);
    const auto digit = [&random] {
        constexpr char kDigits[] = "0123456789994455";
        return kDigits[random() % 16];
    };
    for (int i = 0; i < 50000; ++i) {
        std::string text;
        if (random() % 3 == 0) text += '-';
        const int integerDigits = static_cast<int>(random() % 18);
        for (int d = 0; d < integerDigits; ++d)
            text += d == 0 && random() % 4 == 0 ? '0' : digit();
        if (random() % 5 != 0) {
            text += '.';
            const int fractionDigits = static_cast<int>(random() % 19);
            for (int d = 0; d < fractionDigits; ++d)
                text += digit();
        }
        const QString value = QString::fromStdString(text);
        ASSERT_EQ(GeografNumber(value), GeneralGeografNumber(value)) << text;
    }
}

// Enough records for several blocks of the work file, all ASCII but for a few in the middle, which hold
// characters beyond it, one of them none of Windows-1252 has, and a U+FEFF at the start of a field and of a
// line (a character of the text like any other: "?").
TEST(ExportFastPaths, TextBeyondAsciiIsWrittenInWindows1252) {
    const QString codes[] = {QStringLiteral("Ä"), QStringLiteral("12€"),     QStringLiteral("ßx"),
                             QStringLiteral("Ω"), QStringLiteral("\uFEFFK"), QStringLiteral("K")};
    constexpr int kRecords = 8000;
    constexpr int kFirstSpecial = 3001;
    ExportTestbed bed;
    QString csv;
    QString geograf;
    for (int i = 1; i <= kRecords; ++i) {
        const int special = i - kFirstSpecial;
        const QString punkt =
            (special == 5 ? QStringLiteral("\uFEFF") : QString()) + QString::number(100000 + i);
        const QString code = special >= 0 && special < 6 ? codes[special] : QString::number(i % 7);
        const QString easting = QStringLiteral("32500%1.25").arg(i);
        bed.table.Add(punkt, {{u"C", code}, {u"sYeZiel", easting}, {u"sXeZiel", QStringLiteral("5.5")}});
        csv += punkt + u';' + code + u';' + easting + QStringLiteral(";5.5\r\n");
        geograf += GeografRecord(punkt + u' ' + code + u' ' + easting + QStringLiteral(" 5.5"));
    }
    QTemporaryDir folder;
    bed.state.ExportSpaltenNr = QStringLiteral("1,2,18,19");

    bed.state.ExportDatei = folder.filePath(QStringLiteral("out.csv"));
    ExcelCsvExport(bed.controls, bed.state);
    const QByteArray csvBytes = ReadBytes(bed.state.ExportDatei);
    EXPECT_EQ(csvBytes, ToAnsi(csv));
    EXPECT_TRUE(csvBytes.contains("\r\n103001;\xC4;"));
    EXPECT_TRUE(csvBytes.contains("\r\n103002;12\x80;"));
    EXPECT_TRUE(csvBytes.contains("\r\n103005;?K;"));
    EXPECT_TRUE(csvBytes.contains("\r\n?103006;K;"));

    bed.state.ExportDatei = folder.filePath(QStringLiteral("out.in"));
    GeografIn(bed.controls, bed.state);
    EXPECT_EQ(ReadBytes(bed.state.ExportDatei), ToAnsi(geograf));
    EXPECT_TRUE(bed.services.messages.empty());
}

// The Geograf export builds the records of ASCII lines in bytes: it must place them as GeografRecord does,
// with items too long for their columns, numbers that are no plain decimals, texts that are no numbers and
// a missing height.
TEST(ExportFastPaths, GeografRecordsOfAsciiLinesAsGeografRecordPlacesThem) {
    struct Record {
        const char* punkt;
        const char* code;
        const char* easting;
        const char* northing;
        const char* height;
    };
    const Record kRecords[] = {
        {"1", "0", "32512345.6789", "5712345.6789", "123.4567"},
        {"12345678901234567890", "0", "2512345.12", "5712345.1", "0"},  // point number past its columns
        {"7", "CODE123456", "1.0005", "-0.0004", "-12.3455"},           // code past its columns
        {"8", "x", "1e3", "Fehler", "1.5D2"},                           // no plain decimals
        {"9", "y", "99999999999999999.5", "0.000000000000001", ""},     // beyond 15 digits; no height
        {"10", "z", "  5.5", "6", "7 8"},                               // blanks inside the line
    };
    ExportTestbed bed;
    QString expected;
    for (const Record& r : kRecords) {
        bed.table.Add(QString::fromUtf8(r.punkt), {{u"C", QString::fromUtf8(r.code)},
                                                   {u"sYeZiel", QString::fromUtf8(r.easting)},
                                                   {u"sXeZiel", QString::fromUtf8(r.northing)},
                                                   {u"sZeZiel", QString::fromUtf8(r.height)}});
        const QString line =
            QStringLiteral("%1 %2 %3 %4 %5")
                .arg(QString::fromUtf8(r.punkt), QString::fromUtf8(r.code), QString::fromUtf8(r.easting),
                     QString::fromUtf8(r.northing), QString::fromUtf8(r.height));
        expected += GeografRecord(QStringView(line).trimmed());
    }
    QTemporaryDir folder;
    bed.state.ExportSpaltenNr = QStringLiteral("1,2,18,19,20");
    bed.state.ExportDatei = folder.filePath(QStringLiteral("out.in"));
    GeografIn(bed.controls, bed.state);
    EXPECT_EQ(ReadBytes(bed.state.ExportDatei), ToAnsi(expected));
    EXPECT_TRUE(bed.services.messages.empty());
}

}  // namespace
}  // namespace vermalto
