#include "geodesy/catalogues.h"

#include "foundation/codec.h"
#include "platform/services/services.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace vermalto {
namespace {

// A grid that keeps its rows in memory. Its own file is a marker line and the rows as TAB lines; a file
// without the marker fails to load after taking one row, as a broken file can leave a grid half-filled.
class MemoryGrid : public KatalogGrid {
  public:
    QStringList keys;
    std::vector<QStringList> rows;
    int saveCalls = 0;
    int exportCalls = 0;
    bool failSave = false;

    void SuspendRedraw(bool) override {}
    void ClearGrid() override {
        keys.clear();
        rows.clear();
    }
    void AddColumn(const QString& key, const QString&, int) override { keys.push_back(key); }
    void AddRow(const QString& tabSeparated) override { rows.push_back(tabSeparated.split(u'\t')); }
    bool LoadGridFile(const QString& path) override {
        QString text;
        if (!ReadAnsiFile(path, text)) return false;
        QStringList lines = text.split(QStringLiteral("\r\n"));
        if (lines.value(0) != QStringLiteral("#grid")) {
            rows.push_back({QStringLiteral("halb")});
            return false;
        }
        rows.clear();
        for (qsizetype i = 1; i < lines.size(); ++i)
            if (!lines[i].isEmpty()) AddRow(lines[i]);
        return true;
    }
    bool SaveGridFile(const QString& path) override {
        ++saveCalls;
        if (failSave) return false;
        QString text = QStringLiteral("#grid\r\n");
        for (const QStringList& row : rows)
            text += row.join(u'\t') + QStringLiteral("\r\n");
        return WriteAnsiFile(path, text);
    }
    bool ExportGrid(const QString& path, const QString& separator) override {
        ++exportCalls;
        QString text;
        for (const QStringList& row : rows)
            text += row.join(separator) + QStringLiteral("\r\n");
        return WriteAnsiFile(path, text);
    }
    void FitColumnWidths() override {}
    void RefreshGrid() override {}
    int RowCount() const override { return static_cast<int>(rows.size()); }
    QString CellText(int row, const QString& key) const override {
        const qsizetype column = keys.indexOf(key);
        if (row < 1 || row > RowCount() || column < 0) return {};
        return rows[static_cast<std::size_t>(row - 1)].value(column);
    }
};

class Catalogues : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        dir = folder.path() + QStringLiteral("/");
    }
    void Write(const QString& name, const QByteArray& bytes) {
        QFile file(dir + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray Read(const QString& name) {
        QFile file(dir + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    bool Exists(const QString& name) { return QFile::exists(dir + name); }

    QTemporaryDir folder;
    QString dir;
    ScriptedServices services;
    ServicesScope scope{services};
};

TEST(KatalogDatZeilen, LineEndsEmptyLinesAndSemicolons) {
    struct Case {
        const char* text;
        QStringList rows;
    };
    const Case cases[] = {
        {"", {}},
        {"a;b;c\r\n", {"a\tb\tc"}},
        {"a;b\r\nc", {"a\tb", "c"}},         // last line without line end
        {"a\r\n\r\nb\r\n", {"a", "", "b"}},  // an empty line is an empty row
        {"a\rb\r", {"a", "b"}},              // lone CR
        {"a;;\nb\n", {"a\t\t", "b"}},        // bare LF of a file edited on Linux
        {"x;y\r\r\n", {"x\ty", ""}},         // CR, then CR LF: two line ends
    };
    for (const Case& c : cases)
        EXPECT_EQ(KatalogDatZeilen(QString::fromUtf8(c.text)), c.rows) << c.text;
}

TEST(KatalogSpalten, KeysCaptionsAndWidths) {
    const auto& sieben = KatalogSpalten(Katalog::SiebenParameter);
    ASSERT_EQ(sieben.size(), 16u);
    EXPECT_EQ(sieben[1].caption, QStringLiteral("Zuletzt geändert"));
    EXPECT_EQ(sieben[4].key, QStringLiteral("Höhenmodus"));
    EXPECT_EQ(sieben[15].key, QStringLiteral("z0"));
    const auto& ntv2 = KatalogSpalten(Katalog::NTv2);
    ASSERT_EQ(ntv2.size(), 8u);
    EXPECT_EQ(ntv2[7].key, QStringLiteral("Lizenz"));
    EXPECT_EQ(ntv2[7].caption, QStringLiteral("Datenlizenz und Informationen"));
    EXPECT_EQ(ntv2[6].widthTwips, 3000);
    const auto& geoid = KatalogSpalten(Katalog::Geoidmodell);
    ASSERT_EQ(geoid.size(), 6u);
    EXPECT_EQ(geoid[2].key, QStringLiteral("Geoid-App"));
    EXPECT_EQ(geoid[3].caption, QStringLiteral("App-Geoidname"));
}

TEST_F(Catalogues, FilIsTheMasterWhenBothExist) {
    Write("sys_7Parameter.fil", "#grid\r\nAus Fil\tx\r\n");
    Write("sys_7Parameter.dat", "Aus Dat;y\r\nZweite;z\r\n");
    MemoryGrid grid;
    const auto result = KatalogEinrichten(grid, Katalog::SiebenParameter, dir);
    EXPECT_EQ(result.quelle, KatalogQuelle::Fil);
    ASSERT_EQ(grid.RowCount(), 1);
    EXPECT_EQ(grid.CellText(1, "Name"), QStringLiteral("Aus Fil"));
    EXPECT_EQ(Read("sys_7Parameter.dat"), QByteArray("Aus Dat;y\r\nZweite;z\r\n"));
    EXPECT_TRUE(services.messages.empty());
}

TEST_F(Catalogues, SevenParameterDatAloneGetsItsFilAndStaysUntouched) {
    const QByteArray dat = "Satz 1;01.01.2024;WGS1984;Bessel;;Bursa Wolf;1;2;3\r\nSatz 2";
    Write("sys_7Parameter.dat", dat);
    MemoryGrid grid;
    const auto result = KatalogEinrichten(grid, Katalog::SiebenParameter, dir);
    EXPECT_EQ(result.quelle, KatalogQuelle::Dat);
    ASSERT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.CellText(1, "dz"), QStringLiteral("3"));
    EXPECT_EQ(grid.CellText(2, "Name"), QStringLiteral("Satz 2"));
    EXPECT_EQ(grid.CellText(2, "Modell"), QString());  // fewer fields than columns
    EXPECT_EQ(Read("sys_7Parameter.dat"), dat);
    EXPECT_EQ(Read("sys_7Parameter.fil"),
              QByteArray("#grid\r\nSatz 1\t01.01.2024\tWGS1984\tBessel\t\tBursa Wolf\t1\t2\t3\r\n"
                         "Satz 2\r\n"));
    EXPECT_EQ(grid.saveCalls, 1);
    EXPECT_EQ(grid.exportCalls, 0);
}

TEST_F(Catalogues, NTv2DatAloneIsRewrittenAndItsFilWrittenTwice) {
    Write("sys_NTv2.dat", "BeTA;BETA2007.gsa;RD83;ETRS89;Bessel;GRS1980;DE;http://x\n");
    MemoryGrid grid;
    const auto result = KatalogEinrichten(grid, Katalog::NTv2, dir);
    EXPECT_EQ(result.quelle, KatalogQuelle::Dat);
    EXPECT_EQ(grid.saveCalls, 2);
    EXPECT_EQ(grid.exportCalls, 1);
    EXPECT_EQ(Read("sys_NTv2.dat"),
              QByteArray("BeTA;BETA2007.gsa;RD83;ETRS89;Bessel;GRS1980;DE;http://x\r\n"));
    EXPECT_TRUE(Exists("sys_NTv2.fil"));
}

TEST_F(Catalogues, EmptyDatGivesEmptyGridAndEmptyFilWithoutMessage) {
    Write("Quasigeoidmodell.dat", "");
    MemoryGrid grid;
    KatalogEinrichten(grid, Katalog::Geoidmodell, dir);
    EXPECT_EQ(grid.RowCount(), 0);
    EXPECT_EQ(Read("Quasigeoidmodell.fil"), QByteArray("#grid\r\n"));
    EXPECT_EQ(Read("Quasigeoidmodell.dat"), QByteArray(""));
    EXPECT_TRUE(services.messages.empty());
}

TEST_F(Catalogues, MissingPairGivesItsMessageAndWritesNoEmptyPair) {
    const Katalog katalogs[] = {Katalog::SiebenParameter, Katalog::NTv2, Katalog::Geoidmodell};
    for (Katalog katalog : katalogs) {
        MemoryGrid grid;
        const auto result = KatalogEinrichten(grid, katalog, dir);
        EXPECT_EQ(result.quelle, KatalogQuelle::Keine);
        EXPECT_FALSE(result.dateienSchreiben);
        EXPECT_EQ(grid.RowCount(), 0);
        EXPECT_EQ(grid.saveCalls + grid.exportCalls, 0);
    }
    EXPECT_EQ(services.MessageTexts(),
              QStringList({"Transformationsdaten '" + dir + "sys_7Parameter.dat' fehlen!",
                           "Transformationsdaten " + dir + "sys_NTv2.dat fehlen!",
                           "Transformationsdaten " + dir + "Quasigeoidmodell.dat fehlen!"}));
    for (const auto& message : services.messages) {
        EXPECT_EQ(message.buttons, vbOKOnly);
        EXPECT_EQ(message.title, QStringLiteral("Vermalto"));
    }
    EXPECT_TRUE(QDir(dir).entryList(QDir::Files).isEmpty());
}

TEST_F(Catalogues, BrokenFilFallsBackToDatAndWritesNothing) {
    Write("sys_NTv2.fil", "kaputt");
    Write("sys_NTv2.dat", "Eins;a.gsa\r\nZwei;b.gsa\r\n");
    MemoryGrid grid;
    const auto result = KatalogEinrichten(grid, Katalog::NTv2, dir);
    EXPECT_EQ(result.quelle, KatalogQuelle::DatNachFilFehler);
    EXPECT_FALSE(result.dateienSchreiben);
    ASSERT_EQ(grid.RowCount(), 2);  // the half-read row is gone
    EXPECT_EQ(grid.CellText(2, "Trafosatz"), QStringLiteral("b.gsa"));
    EXPECT_EQ(grid.keys.size(), 8);
    EXPECT_EQ(services.MessageTexts(),
              QStringList{"Während des Lesens der Daten ist ein Fehler aufgetreten."});
    EXPECT_EQ(Read("sys_NTv2.fil"), QByteArray("kaputt"));
    EXPECT_EQ(Read("sys_NTv2.dat"), QByteArray("Eins;a.gsa\r\nZwei;b.gsa\r\n"));
    EXPECT_EQ(grid.saveCalls + grid.exportCalls, 0);
}

TEST_F(Catalogues, BrokenFilWithoutDatKeepsThePartAndWritesNothing) {
    Write("Quasigeoidmodell.fil", "kaputt");
    MemoryGrid grid;
    const auto result = KatalogEinrichten(grid, Katalog::Geoidmodell, dir);
    EXPECT_EQ(result.quelle, KatalogQuelle::Unvollstaendig);
    EXPECT_EQ(services.MessageTexts(),
              QStringList{"Während des Lesens der Daten ist ein Fehler aufgetreten."});
    EXPECT_FALSE(Exists("Quasigeoidmodell.dat"));
    EXPECT_EQ(Read("Quasigeoidmodell.fil"), QByteArray("kaputt"));
}

TEST_F(Catalogues, FailedFilSaveIsReportedOnceAndTheDatIsReadAgainNextTime) {
    Write("sys_NTv2.dat", "Eins;a.gsa\r\n");
    MemoryGrid grid;
    grid.failSave = true;
    KatalogEinrichten(grid, Katalog::NTv2, dir);
    EXPECT_EQ(grid.RowCount(), 1);
    EXPECT_EQ(services.MessageTexts(), QStringList{"Während des Speicherns ist ein Fehler aufgetreten!"});
    EXPECT_FALSE(Exists("sys_NTv2.fil"));
}

TEST_F(Catalogues, SaveRuleExportsWithSemicolonsThenSavesTheGridFile) {
    MemoryGrid grid;
    grid.AddColumn("Name", "Name", 1200);
    grid.AddRow("A\tB");
    EXPECT_TRUE(KatalogSpeichern(grid, "sys_NTv2", dir));
    EXPECT_EQ(Read("sys_NTv2.dat"), QByteArray("A;B\r\n"));
    EXPECT_EQ(Read("sys_NTv2.fil"), QByteArray("#grid\r\nA\tB\r\n"));
    grid.failSave = true;
    EXPECT_FALSE(KatalogSpeichern(grid, "sys_NTv2", dir));
    EXPECT_EQ(services.MessageTexts(), QStringList{"Während des Speicherns ist ein Fehler aufgetreten!"});
}

TEST_F(Catalogues, ChoiceListsFollowTheRows) {
    MemoryGrid modelle;
    for (const auto& spalte : KatalogSpalten(Katalog::Geoidmodell))
        modelle.AddColumn(spalte.key, spalte.caption, spalte.widthTwips);
    modelle.AddRow("EGM96\tEGM96_Deutschland.ogr");
    modelle.AddRow("GCG2016");
    EXPECT_EQ(GeoidmodellListe(modelle), QStringList({"ohne", "EGM96", "GCG2016"}));
    EXPECT_EQ(TrafoParaListe(modelle), QStringList({"EGM96", "GCG2016"}));
    MemoryGrid leer;
    EXPECT_EQ(GeoidmodellListe(leer), QStringList{"ohne"});
    EXPECT_TRUE(TrafoParaListe(leer).isEmpty());

    GeoidApp = "ondrel";
    GeoidModellDatei = "x.ogr";
    GeoidBereit = true;
    GeoidAuswahlZuruecksetzen();
    EXPECT_TRUE(GeoidApp.isEmpty());
    EXPECT_TRUE(GeoidModellDatei.isEmpty());
    EXPECT_FALSE(GeoidBereit);
}

}  // namespace
}  // namespace vermalto
