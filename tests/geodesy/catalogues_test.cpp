/*
 * Tests how a catalogue is set up from its ".dat" and ".fil" pair in a folder: which file is read,
 * which files are then written or left alone, and which messages reach the user. The fixture gives
 * each test its own temporary folder, a scripted services object that records messages instead of
 * showing them, and a grid for SetUpCatalogue to fill. Plain tests cover parsing semicolon lines,
 * the column tables, the save rule, width fitting, the choice lists built from rows and resetting
 * the geoid choice in the shared state.
 */
#include "geodesy/catalogues.h"

#include "base/services.h"
#include "foundation/maincontrols.h"
#include "foundation/sharedstate.h"
#include "platform/grid/grid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Declared in Qt's namespace so gtest finds it by argument-dependent lookup and prints a failing
// QString as quoted text instead of raw bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace vermalto {
namespace {

// Seven units per character keeps the widths the setup computes predictable, e.g. "Name" measures
// 28.
int FixedWidth(const QString& text) {
    return static_cast<int>(text.size()) * 7;
}

// Columns are added in table order, so a column's 1-based grid position is its table index plus
// one.
void AddCatalogueColumns(Grid& grid, Catalogue catalogue) {
    for (const CatalogueColumn& column : CatalogueColumns(catalogue))
        grid.AddColumn(column.key, column.caption, column.widthTwips);
}

// The rows of a grid, each as its cells joined by TAB.
QStringList Rows(const Grid& grid) {
    QStringList rows;
    // Grid rows and columns count from 1; a grid without rows gives an empty list.
    for (int row = 1; row <= grid.RowCount(); ++row) {
        QStringList cells;
        for (int column = 1; column <= grid.ColumnCount(); ++column)
            cells << grid.CellText(row, column);
        rows << cells.join(u'\t');
    }
    return rows;
}

class Catalogues : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal assertion in SetUp stops the test before any file is touched.
        ASSERT_TRUE(folder.isValid());
        // The trailing slash lets every helper form a path as dir + name.
        dir = folder.path() + QStringLiteral("/");
    }
    void Write(const QString& name, const QByteArray& bytes) {
        QFile file(dir + name);
        // A fatal assertion here only returns from this helper, so the test goes on and fails
        // later on the missing content.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A ".fil" file as the grid saves it.
    void WriteFil(const QString& name, Catalogue catalogue, const QStringList& rows) {
        // A separate grid leaves the fixture grid empty, and saving through the grid yields
        // exactly the format LoadGridFile reads.
        Grid grid(QStringLiteral("source"));
        AddCatalogueColumns(grid, catalogue);
        for (const QString& row : rows)
            grid.AddRow(row);
        ASSERT_TRUE(grid.SaveGridFile(dir + name));
    }
    QByteArray Read(const QString& name) {
        QFile file(dir + name);
        // The marker differs from every expected content, including an empty file, so a missing
        // file never passes as empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // The rows a ".fil" file restores; a file that does not load gives "<not loaded>".
    QStringList FilRows(const QString& name) {
        Grid grid(QStringLiteral("check"));
        if (!grid.LoadGridFile(dir + name)) return {QStringLiteral("<not loaded>")};
        return Rows(grid);
    }
    bool Exists(const QString& name) { return QFile::exists(dir + name); }
    // A folder in the place of a file: writing that file fails.
    void BlockWith(const QString& name) { ASSERT_TRUE(QDir(dir).mkdir(name)); }
    // Counts the rows the grid exports as text.
    void CountExports(Grid& grid) {
        // Each call counts one exported row whatever its arguments; zero shows the ".dat" was not
        // rewritten.
        grid.onExportRow = [this](int, int, bool&) { ++exportedRows; };
    }

    QTemporaryDir folder;
    QString dir;
    ScriptedServices services;
    // Declared after services, so the scope is built after it and torn down before it; the
    // recorded messages live as long as the test.
    ServicesScope scope{services};
    Grid grid{QStringLiteral("GridNTv2Sys")};
    int exportedRows = 0;
};

// Lines may end in CR LF, LF or a lone CR; each line is one row and each semicolon becomes a TAB.
TEST(CatalogueDatRows, LineEndsEmptyLinesAndSemicolons) {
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
        EXPECT_EQ(CatalogueDatRows(QString::fromUtf8(c.text)), c.rows) << c.text;
}

// Indexes here are 0-based positions in the column tables, not grid columns.
TEST(CatalogueColumns, KeysCaptionsAndWidths) {
    const auto& sevenParameter = CatalogueColumns(Catalogue::SevenParameter);
    ASSERT_EQ(sevenParameter.size(), 16u);
    EXPECT_EQ(sevenParameter[1].caption, QStringLiteral("Zuletzt geändert"));
    EXPECT_EQ(sevenParameter[4].key, QStringLiteral("Höhenmodus"));
    EXPECT_EQ(sevenParameter[15].key, QStringLiteral("z0"));
    const auto& ntv2 = CatalogueColumns(Catalogue::NTv2);
    ASSERT_EQ(ntv2.size(), 8u);
    EXPECT_EQ(ntv2[7].key, QStringLiteral("Lizenz"));
    EXPECT_EQ(ntv2[7].caption, QStringLiteral("Datenlizenz und Informationen"));
    EXPECT_EQ(ntv2[6].widthTwips, 3000);
    const auto& geoid = CatalogueColumns(Catalogue::GeoidModel);
    ASSERT_EQ(geoid.size(), 6u);
    EXPECT_EQ(geoid[2].key, QStringLiteral("Geoid-App"));
    EXPECT_EQ(geoid[3].caption, QStringLiteral("App-Geoidname"));
    EXPECT_EQ(CatalogueBaseName(Catalogue::GeoidModel), QStringLiteral("Quasigeoidmodell"));
}

// With both files present the ".fil" is loaded and the ".dat" keeps its bytes, even though it
// holds other rows.
TEST_F(Catalogues, FilIsTheMasterWhenBothExist) {
    WriteFil("sys_7Parameter.fil", Catalogue::SevenParameter, {"Aus Fil\tx"});
    Write("sys_7Parameter.dat", "Aus Dat;y\r\nZweite;z\r\n");
    const auto result = SetUpCatalogue(grid, Catalogue::SevenParameter, dir, FixedWidth);
    EXPECT_EQ(result.source, CatalogueSource::Fil);
    EXPECT_TRUE(result.writeFiles);
    ASSERT_EQ(grid.RowCount(), 1);
    EXPECT_EQ(grid.CellText(1, "Name"), QStringLiteral("Aus Fil"));
    EXPECT_EQ(grid.CellText(1, "Datum"), QStringLiteral("x"));
    EXPECT_EQ(Read("sys_7Parameter.dat"), QByteArray("Aus Dat;y\r\nZweite;z\r\n"));
    EXPECT_TRUE(services.messages.empty());
}

// The seven-parameter ".dat" is read but never exported back; only the ".fil" is created from the
// grid.
TEST_F(Catalogues, SevenParameterDatAloneGetsItsFilAndStaysUntouched) {
    const QByteArray dat = "Satz 1;01.01.2024;WGS1984;Bessel;;Bursa Wolf;1;2;3\r\nSatz 2";
    Write("sys_7Parameter.dat", dat);
    CountExports(grid);
    const auto result = SetUpCatalogue(grid, Catalogue::SevenParameter, dir, FixedWidth);
    EXPECT_EQ(result.source, CatalogueSource::Dat);
    EXPECT_TRUE(result.writeFiles);
    ASSERT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.CellText(1, "dz"), QStringLiteral("3"));
    EXPECT_EQ(grid.CellText(2, "Name"), QStringLiteral("Satz 2"));
    // Row 2 has a single field, so every later cell stays empty.
    EXPECT_EQ(grid.CellText(2, "Modell"), QString());  // fewer fields than columns
    EXPECT_EQ(Read("sys_7Parameter.dat"), dat);
    EXPECT_EQ(exportedRows, 0);
    EXPECT_EQ(FilRows("sys_7Parameter.fil"), Rows(grid));
}

// The NTv2 ".dat" is exported again once, which turns its bare LF into CR LF.
TEST_F(Catalogues, NTv2DatAloneIsRewrittenAndGetsItsFil) {
    Write("sys_NTv2.dat", "BeTA;BETA2007.gsa;RD83;ETRS89;Bessel;GRS1980;DE;http://x\n");
    CountExports(grid);
    const auto result = SetUpCatalogue(grid, Catalogue::NTv2, dir, FixedWidth);
    EXPECT_EQ(result.source, CatalogueSource::Dat);
    EXPECT_EQ(exportedRows, 1);
    EXPECT_EQ(Read("sys_NTv2.dat"),
              QByteArray("BeTA;BETA2007.gsa;RD83;ETRS89;Bessel;GRS1980;DE;http://x\r\n"));
    EXPECT_EQ(FilRows("sys_NTv2.fil"),
              QStringList{"BeTA\tBETA2007.gsa\tRD83\tETRS89\tBessel\tGRS1980\tDE\thttp://x"});
    EXPECT_TRUE(services.messages.empty());
}

// An empty ".dat" still counts as present: all six columns are set up, an empty ".fil" is written
// and no message appears.
TEST_F(Catalogues, EmptyDatGivesEmptyGridAndEmptyFilWithoutMessage) {
    Write("Quasigeoidmodell.dat", "");
    SetUpCatalogue(grid, Catalogue::GeoidModel, dir, FixedWidth);
    EXPECT_EQ(grid.RowCount(), 0);
    EXPECT_EQ(grid.ColumnCount(), 6);
    EXPECT_EQ(FilRows("Quasigeoidmodell.fil"), QStringList());
    EXPECT_EQ(Read("Quasigeoidmodell.dat"), QByteArray(""));
    EXPECT_TRUE(services.messages.empty());
}

// All three catalogues use one folder with no files, so the messages arrive in loop order.
TEST_F(Catalogues, MissingPairGivesItsMessageAndWritesNoEmptyPair) {
    for (Catalogue catalogue : {Catalogue::SevenParameter, Catalogue::NTv2, Catalogue::GeoidModel}) {
        Grid empty(QStringLiteral("catalogue"));
        const auto result = SetUpCatalogue(empty, catalogue, dir, FixedWidth);
        EXPECT_EQ(result.source, CatalogueSource::None);
        EXPECT_FALSE(result.writeFiles);
        EXPECT_EQ(empty.RowCount(), 0);
        EXPECT_EQ(empty.ColumnCount(), static_cast<int>(CatalogueColumns(catalogue).size()));
    }
    // Only the seven-parameter message puts the path in quotes.
    EXPECT_EQ(services.MessageTexts(),
              QStringList({"Transformationsdaten '" + dir + "sys_7Parameter.dat' fehlen!",
                           "Transformationsdaten " + dir + "sys_NTv2.dat fehlen!",
                           "Transformationsdaten " + dir + "Quasigeoidmodell.dat fehlen!"}));
    for (const auto& message : services.messages) {
        EXPECT_EQ(message.buttons, vbOKOnly);
        EXPECT_EQ(message.title, QStringLiteral("Vermalto"));
    }
    // Only files are listed, so no empty pair was written for any catalogue.
    EXPECT_TRUE(QDir(dir).entryList(QDir::Files).isEmpty());
}

// An unreadable ".fil" reports a read error and the grid is filled from the ".dat", but neither
// file is written.
TEST_F(Catalogues, BrokenFilFallsBackToDatAndWritesNothing) {
    Write("sys_NTv2.fil", "kaputt");
    Write("sys_NTv2.dat", "Eins;a.gsa\r\nZwei;b.gsa\r\n");
    CountExports(grid);
    const auto result = SetUpCatalogue(grid, Catalogue::NTv2, dir, FixedWidth);
    EXPECT_EQ(result.source, CatalogueSource::DatAfterFilFailure);
    EXPECT_FALSE(result.writeFiles);
    ASSERT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.CellText(2, "Trafosatz"), QStringLiteral("b.gsa"));
    EXPECT_EQ(grid.ColumnCount(), 8);
    EXPECT_EQ(services.MessageTexts(),
              QStringList{"Während des Lesens der Daten ist ein Fehler aufgetreten."});
    EXPECT_EQ(Read("sys_NTv2.fil"), QByteArray("kaputt"));
    EXPECT_EQ(Read("sys_NTv2.dat"), QByteArray("Eins;a.gsa\r\nZwei;b.gsa\r\n"));
    EXPECT_EQ(exportedRows, 0);
}

// With a broken ".fil" and no ".dat" nothing is loaded, the broken file stays and no ".dat" is
// created.
TEST_F(Catalogues, BrokenFilWithoutDatWritesNothing) {
    Write("Quasigeoidmodell.fil", "kaputt");
    const auto result = SetUpCatalogue(grid, Catalogue::GeoidModel, dir, FixedWidth);
    EXPECT_EQ(result.source, CatalogueSource::Incomplete);
    EXPECT_FALSE(result.writeFiles);
    EXPECT_EQ(grid.RowCount(), 0);
    EXPECT_EQ(services.MessageTexts(),
              QStringList{"Während des Lesens der Daten ist ein Fehler aufgetreten."});
    EXPECT_FALSE(Exists("Quasigeoidmodell.dat"));
    EXPECT_EQ(Read("Quasigeoidmodell.fil"), QByteArray("kaputt"));
}

// A folder named like the ".fil" makes its save fail; the single message is the save error, and
// the ".dat" is neither exported nor changed.
TEST_F(Catalogues, FailedFilSaveIsReportedOnceAndTheDatIsReadAgainNextTime) {
    Write("sys_NTv2.dat", "Eins;a.gsa\r\n");
    BlockWith("sys_NTv2.fil");
    CountExports(grid);
    const auto result = SetUpCatalogue(grid, Catalogue::NTv2, dir, FixedWidth);
    EXPECT_EQ(result.source, CatalogueSource::Dat);
    EXPECT_FALSE(result.writeFiles);
    EXPECT_EQ(grid.RowCount(), 1);
    EXPECT_EQ(services.MessageTexts(), QStringList{"Während des Speicherns ist ein Fehler aufgetreten!"});
    EXPECT_EQ(exportedRows, 0);
    EXPECT_EQ(Read("sys_NTv2.dat"), QByteArray("Eins;a.gsa\r\n"));
    // The folder stays in place, so the next setup again finds no ".fil" and reads the ".dat".
    EXPECT_TRUE(QFileInfo(dir + "sys_NTv2.fil").isDir());
}

// The ".dat" is written with semicolons and CR LF before the grid file is saved.
TEST_F(Catalogues, SaveRuleExportsWithSemicolonsThenSavesTheGridFile) {
    grid.AddColumn("Name", "Name", 1200);
    grid.AddColumn("Trafosatz", "Trafosatz", 1200);
    grid.AddRow("A\tB");
    EXPECT_TRUE(KatalogSpeichern(grid, "sys_NTv2", dir));
    EXPECT_EQ(Read("sys_NTv2.dat"), QByteArray("A;B\r\n"));
    EXPECT_EQ(FilRows("sys_NTv2.fil"), QStringList{"A\tB"});
    EXPECT_TRUE(services.messages.empty());

    // The blocked ".fil" makes the save return false, yet the ".dat" written first remains.
    BlockWith("Quasigeoidmodell.fil");
    EXPECT_FALSE(KatalogSpeichern(grid, "Quasigeoidmodell", dir));
    EXPECT_EQ(Read("Quasigeoidmodell.dat"), QByteArray("A;B\r\n"));
    EXPECT_EQ(services.MessageTexts(), QStringList{"Während des Speicherns ist ein Fehler aufgetreten!"});
}

TEST_F(Catalogues, WidthRuleUsesTheGivenMeasure) {
    Write("sys_NTv2.dat", "Eins;a.gsa\r\n");
    SetUpCatalogue(grid, Catalogue::NTv2, dir,
                   [](const QString& text) { return static_cast<int>(text.size()) * 40; });
    // Redrawing is resumed once setup is done.
    EXPECT_FALSE(grid.RedrawSuspended());
    // "Datenlizenz und Informationen": 29 × 40 px × 1.2 × 15 twips.
    EXPECT_EQ(grid.ColumnAt(8).fitWidth, 20880);
    // The first caption "Name" measures 4 × 40 = 160.
    EXPECT_EQ(grid.ColumnAt(1).fitWidth, ColumnWidthForCaption(160));
}

// The geoid list begins with "ohne" and then follows the rows in order; the parameter set list is
// the row names alone.
TEST(CatalogueChoices, ListsFollowTheRows) {
    Grid models(QStringLiteral("GridGeoidmodell"));
    AddCatalogueColumns(models, Catalogue::GeoidModel);
    models.AddRow("EGM96\tEGM96_Deutschland.ogr");
    models.AddRow("GCG2016");
    EXPECT_EQ(GeoidModelNames(models), QStringList({"ohne", "EGM96", "GCG2016"}));
    EXPECT_EQ(ParameterSetNames(models), QStringList({"EGM96", "GCG2016"}));
    // A grid without columns or rows still gives the "ohne" entry.
    const Grid empty(QStringLiteral("empty"));
    EXPECT_EQ(GeoidModelNames(empty), QStringList{"ohne"});
    EXPECT_TRUE(ParameterSetNames(empty).isEmpty());
}

// Resetting clears the geoid app and the model file and marks the geoid as not ready.
TEST(CatalogueChoices, ResettingTheGeoidChoice) {
    SharedState state;
    state.GeoidApp = "ondrel";
    state.GeoidModellDatei = "x.ogr";
    state.GeoidBereit = true;
    ResetGeoidChoice(state);
    EXPECT_TRUE(state.GeoidApp.isEmpty());
    EXPECT_TRUE(state.GeoidModellDatei.isEmpty());
    EXPECT_FALSE(state.GeoidBereit);
}

}  // namespace
}  // namespace vermalto
