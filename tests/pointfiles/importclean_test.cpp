// The clean-up of import lines: the angle-sign merge, each format's line turned into TAB-separated fields,
// the Varnel header test and the Orve point names from the file name and the track times.

#include "pointfiles/importclean.h"

#include "base/text.h"

#include <gtest/gtest.h>

#include <QString>

namespace vermalto {
namespace {

TEST(ImportClean, AngleSignsLoseTheBlankBehindThem) {
    const struct {
        const char16_t* line;
        const char16_t* merged;
    } kCases[] = {
        {u"51° 51' 52.31\" 80", u"51°51'52.31\" 80"},
        // A seconds sign of two apostrophes swallows the blank behind it, so the next field joins on.
        {u"51°51'52.31'' 13°56'08.63''", u"51°51'52.31''13°56'08.63''"},
        // With two blanks behind them, the two apostrophes become a double quote.
        {u"52.31''  13", u"52.31\"13"},
        {u"a ° b", u"a °b"},
        {u"1001 0 1 2 3", u"1001 0 1 2 3"},
    };
    for (const auto& c : kCases) {
        QString line = QString::fromUtf16(c.line);
        MergeAngleSigns(line);
        EXPECT_EQ(line, QString::fromUtf16(c.merged)) << QString::fromUtf16(c.line).toStdString();
    }
}

TEST(ImportClean, EachFormatGivesTabSeparatedFields) {
    const struct {
        int format;
        const char16_t* line;
        const char16_t* cleaned;
        LineVerdict verdict;
    } kCases[] = {
        {kFormatGeografAll, u"  1001   0  4500123.4 5600123.4   80 ", u"1001\t0\t4500123.4\t5600123.4\t80",
         LineVerdict::Record},
        // A line with TABs keeps the single blanks inside its fields.
        {kFormatGeografIn, u"A 1\tcode  x\t1\t2\t3", u"A 1\tcode x\t1\t2\t3", LineVerdict::Record},
        {kFormatGeografPkt, u"1 2 3", u"1\t2\t3", LineVerdict::Record},
        {kFormatGeografPcblh, u"1 2 3", u"1\t2\t3", LineVerdict::Record},
        {kFormatExcel, u"\"A 12\";\"0\"; 4500123.5 ;5600123.4;80", u"A_12\t0\t4500123.5\t5600123.4\t80",
         LineVerdict::Record},
        {kFormatExcel, u"P2,0,4500200.0,5600200.0,81", u"P2\t0\t4500200.0\t5600200.0\t81",
         LineVerdict::Record},
        // A decimal comma splits the number.
        {kFormatExcel, u"P3;0;4500200,5;5600200;81", u"P3\t0\t4500200\t5\t5600200\t81", LineVerdict::Record},
        {kFormatPblhTab, u"1001 52.1 13.2 80", u"1001\t1001\t52.1\t13.2\t80", LineVerdict::Record},
        {kFormatPblhTab, u"1001\t52.1\t13.2\t80", u"1001\t1001\t52.1\t13.2\t80", LineVerdict::Record},
        {kFormatVarnel, u"12:00:01;5131.2345;1356.2345;x;y", u"12:00:01\t5131.2345\t1356.2345\tx\ty",
         LineVerdict::Record},
        {kFormatVarnel, u"12:00:01;0;1356.2345;x", u"12:00:01\t0\t1356.2345\tx", LineVerdict::Faulty},
        {kFormatVarnel, u"12:00:01;5131.2345;0", u"12:00:01\t5131.2345\t0", LineVerdict::Faulty},
        {kFormatOrve, u"Latitude,Longitude,Altitude", u"Latitude\tLongitude\tAltitude", LineVerdict::Skipped},
        {kFormatOrve, u"0.0,13.2,100,a,b,c,2021-06-14T08:15:30.0",
         u"0.0\t13.2\t100\ta\tb\tc\t2021-06-14T08:15:30.0", LineVerdict::Faulty},
        // Any other index leaves the line as it is.
        {0, u" a  b ", u" a  b ", LineVerdict::Record},
    };
    for (const auto& c : kCases) {
        LineCleaner cleaner(QStringLiteral("/tmp/x.txt"));
        QString line = QString::fromUtf16(c.line);
        EXPECT_EQ(cleaner.Clean(c.format, line), c.verdict) << QString::fromUtf16(c.line).toStdString();
        EXPECT_EQ(line, QString::fromUtf16(c.cleaned)) << QString::fromUtf16(c.line).toStdString();
    }
}

TEST(ImportClean, ExcelDoublesThePointNumberOnceCustomCoordinatesWereSeen) {
    LineCleaner cleaner(QStringLiteral("x.csv"));
    QString before = QStringLiteral("P1;52.1;13.2;80");
    cleaner.Clean(kFormatExcel, before);
    EXPECT_EQ(before, QStringLiteral("P1\t52.1\t13.2\t80"));
    cleaner.SetCustomCoordinates();
    QString after = QStringLiteral("\"A 12\";52.2;13.3;81");
    cleaner.Clean(kFormatExcel, after);
    EXPECT_EQ(after, QStringLiteral("A_12\tA_12\t52.2\t13.3\t81"));
}

TEST(ImportClean, OrvePointsAreNamedByDateTrackAndTime) {
    // The name is split at "\" and at "/", and its letters stay as they are.
    for (const QString& path : {QStringLiteral("D:\\Fahrten\\x_2021-06-14_08.15.30_Track3.ORVE"),
                                QStringLiteral("/home/a/x_2021-06-14_08.15.30_Track3.orve")}) {
        LineCleaner cleaner(path);
        QString header = QStringLiteral("Latitude,Longitude,Altitude,a,b,c,Time");
        EXPECT_EQ(cleaner.Clean(kFormatOrve, header), LineVerdict::Skipped);
        QString first = QStringLiteral("51.10,13.20,100.5,a,b,c,2021-06-14T08:15:30.0");
        ASSERT_EQ(cleaner.Clean(kFormatOrve, first), LineVerdict::Record);
        EXPECT_EQ(first, QStringLiteral("0614T3-0815300\t0\t51.1\t13.2\t100.5")) << path.toStdString();
        QString later = QStringLiteral("51.2,13.3,101,a,b,c,2021-06-14T08:15:40.5");
        ASSERT_EQ(cleaner.Clean(kFormatOrve, later), LineVerdict::Record);
        EXPECT_EQ(later, QStringLiteral("0614T3-0815405\t0\t51.2\t13.3\t101"));
    }
}

TEST(ImportClean, FieldsSplitAsGetFieldSplits) {
    TabFields fields;
    for (const QString& line : {QStringLiteral(" a \t\tb c\t "), QStringLiteral(""), QStringLiteral("x")}) {
        fields.Split(line);
        for (int n = 0; n <= 5; ++n)
            EXPECT_EQ(fields[n].toString(), GetField(line, n, u"\t")) << line.toStdString() << " " << n;
    }
}

TEST(ImportClean, VarnelHeaderAndPathParts) {
    EXPECT_TRUE(IsVarnelHeader(u"\"Zeit\";\"Breite\""));
    EXPECT_TRUE(IsVarnelHeader(u" Zeit ;x"));
    EXPECT_FALSE(IsVarnelHeader(u"12:00:01;5131.2345"));
    EXPECT_EQ(LastPathComponent(u"C:\\a/b\\Name Mit.orve "), QStringLiteral("Name Mit.orve"));
    EXPECT_EQ(LastPathComponent(u"plain"), QStringLiteral("plain"));
}

}  // namespace
}  // namespace vermalto
