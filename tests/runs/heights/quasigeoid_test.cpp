// The choice of a quasigeoid model: the grid copy under the "Geoid-Name", the controls it sets, and every
// refusal with its exact message.

#include "runs/heights/quasigeoid.h"
#include "runs/heights/geoidtool.h"

#include "base/services.h"
#include "geodesy/catalogues.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

// Google Test prints a failing value through a PrintTo overload that it finds by
// argument-dependent lookup, so placing this one in Qt's namespace makes QString mismatches show
// as quoted text rather than raw bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace vermalto {
namespace {

// The length 15 has to be given because the data begins with a zero byte, which would otherwise
// end the literal at once; the model file is binary data that a copy must carry over unchanged.
const QByteArray kModelBytes("\x00\x01\x02\r\n\x80\x9f\xff model", 15);
const QByteArray kToolBytes("#!/bin/sh\nexit 0\n");

// The catalogue rows: Name;Quasigeoidmodell;Geoid-App;Geoid-Name;Geltungsbereich;Lizenz.
const char* const kRows[] = {
    "Modell;Modell.ogr;ondrel.exe;ondrel;47° bis 56° N;frei",  // 1
    "Fehlt;fehlt.ogr;ondrel.exe;ondrel;;",                     // 2
    "Schreibweise;modell.OGR;ondrel.exe;ondrel;;",             // 3: model file in another letter case
    "Andere Kopie;Modell.ogr;ondrel.exe;ONDREL;;",             // 4: copy name in another letter case
    "Ohne Werkzeug;Modell.ogr;fehlt.exe;ondrel;;",             // 5: the tool is looked for only later
};

// Each test gets its own data folder holding a model file, a tool and an NTv2 catalogue, plus the
// main window's controls and a shared state that the choice handler reads and writes.
class ModelChoice : public ::testing::Test {
  protected:
    // The model list gets "ohne" at index 0 and then one entry per row of kRows, so the numbers in
    // kRows' comments are also the list indices that Choose takes.
    void SetUp() override {
        // Without a valid temporary folder, every path below would point somewhere else.
        ASSERT_TRUE(dataDir.isValid());
        state.DatenVerzeichnis = dataDir.path() + u'/';
        Write(QStringLiteral("Modell.ogr"), kModelBytes);
        Write(QStringLiteral("ondrel.exe"), kToolBytes);
        Write(QStringLiteral("sys_NTv2.dat"), "catalogue");
        // The grids get the catalogue's own columns, so that rows added later line up with the
        // keys the handler looks up.
        for (const CatalogueColumn& column : CatalogueColumns(Catalogue::GeoidModel))
            c.GridGeoidmodell.AddColumn(column.key, column.caption, column.widthTwips);
        for (const CatalogueColumn& column : CatalogueColumns(Catalogue::NTv2))
            c.GridNTv2Sys.AddColumn(column.key, column.caption, column.widthTwips);
        // The tab-separated row names BETA2007.gsa; the refusal test relies on this to treat
        // beta2007.mdb as that grid's cache.
        c.GridNTv2Sys.AddRow(QStringLiteral("BeTA\tBETA2007.gsa\tRD83\tETRS89\tBessel\tGRS1980\t\t"));
        c.cmbGeoidmodell.AddItem(QStringLiteral("ohne"));
        for (const char* row : kRows)
            AddModel(QString::fromUtf8(row));
        // Every change of the list index runs the real handler against this fixture's controls and
        // state.
        c.cmbGeoidmodell.onClick = [this] { cmbGeoidmodell_Click(c, state); };
        c.ComboTrafoPara.SetText(QStringLiteral("ohne"));
        // The caption is set to a known value so that a test can see whether the handler changed
        // the description.
        c.GridKooDb.SetGridCaption(QStringLiteral("vorher"));
    }

    // A catalogue row ("Name;...") and its list entry; returns the entry's index.
    int AddModel(const QString& row) {
        // The catalogue grid takes tab-separated cells, while kRows is written with ';'; the copy
        // is made because replace would otherwise change row itself before section reads it.
        c.GridGeoidmodell.AddRow(QString(row).replace(u';', u'\t'));
        // The list shows only the first field, the model's name.
        c.cmbGeoidmodell.AddItem(row.section(u';', 0, 0));
        return c.cmbGeoidmodell.ListCount() - 1;
    }

    void Write(const QString& name, const QByteArray& bytes) {
        QFile file(dataDir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray Bytes(const QString& name) const {
        QFile file(dataDir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }
    // Selecting "ohne" first means the final selection is always a change, even when the same
    // entry is chosen twice as at the end of CopiesTheModelUnderTheGeoidName.
    void Choose(int index) {
        c.cmbGeoidmodell.SetListIndex(0);
        // The record is cleared after the step through "ohne", so the messages and processes seen
        // afterwards come only from the chosen entry.
        services.ClearRecord();
        c.cmbGeoidmodell.SetListIndex(index);
    }

    // Members are initialised in the order they are declared, so services exists before scope
    // takes it.
    QTemporaryDir dataDir;
    ScriptedServices services;
    ServicesScope scope{services};
    MainWindowControls c;
    SharedState state;
};

// Choosing "ohne" after a real model must clear the state and the sign box in both cases, and must
// leave the start button depending only on the parameter set.
TEST_F(ModelChoice, OhneClearsTheChoiceAndTheSignBox) {
    // A seven-parameter set that fits the loaded data, for the start button's other condition.
    for (const CatalogueColumn& column : CatalogueColumns(Catalogue::SevenParameter))
        c.GridTrafoSys.AddColumn(column.key, column.caption, column.widthTwips);
    c.GridTrafoSys.AddRow(QStringLiteral(
        "ETRS89 > DHDN\t\tWGS1984\tBessel\t\tBursa Wolf\t-598.1\t-73.7\t-418.2\t0.202\t0.045\t-2.455\t"
        "-6.7\t0\t0\t0"));
    // This selects the transformation type that matches the seven-parameter grid filled above.
    c.AuswahlTrafoTyp.Select(1);
    c.ComboTrafoPara.AddItem(QStringLiteral("ETRS89 > DHDN"));
    // The loaded data's start system matches the "ETRS89" side of the set's name, so the set fits.
    state.StartSystemName = QStringLiteral("ETRS89");
    // The box is ticked so that the test can check it gets unticked.
    c.chkUndulationMinus.SetValue(1);

    // In the first pass no parameter set is chosen and in the second one is, so the start button
    // must end up disabled and then enabled.
    for (const bool setChosen : {false, true}) {
        SCOPED_TRACE(setChosen);
        if (setChosen) {
            c.ComboTrafoPara.SetListIndex(0);
        } else {
            c.ComboTrafoPara.SetText(QStringLiteral("ohne"));
        }
        // A model has to be chosen first so that choosing "ohne" has something to clear.
        c.cmbGeoidmodell.SetListIndex(1);
        ASSERT_TRUE(state.GeoidBereit);
        c.cmbGeoidmodell.SetListIndex(0);
        EXPECT_FALSE(state.GeoidBereit);
        EXPECT_EQ(state.GeoidApp, QString());
        EXPECT_EQ(state.GeoidModellDatei, QString());
        EXPECT_EQ(c.chkUndulationMinus.Value(), 0);
        EXPECT_FALSE(c.chkUndulationMinus.Enabled());
        EXPECT_EQ(c.cmdTrafoStart.Enabled(), setChosen);
    }
}

// Choosing row 1 copies Modell.ogr to a file named after its Geoid-Name, "ondrel", and fills the
// state from that row.
TEST_F(ModelChoice, CopiesTheModelUnderTheGeoidName) {
    // The box starts out disabled so that the enabling can be seen.
    c.chkUndulationMinus.SetEnabled(false);
    Choose(1);

    EXPECT_TRUE(services.messages.empty());
    EXPECT_TRUE(state.GeoidBereit);
    EXPECT_EQ(state.GeoidApp, QStringLiteral("ondrel.exe"));
    EXPECT_EQ(state.GeoidModellDatei, QStringLiteral("Modell.ogr"));
    EXPECT_EQ(state.GeoidName, QStringLiteral("ondrel"));
    // The copy equals the model bytes followed by CR LF, for example 15 bytes in and 17 out.
    EXPECT_EQ(Bytes(QStringLiteral("ondrel")), kModelBytes + "\r\n");  // two bytes longer, ending in CR LF
    EXPECT_EQ(Bytes(QStringLiteral("Modell.ogr")), kModelBytes);
    EXPECT_TRUE(c.chkUndulationMinus.Enabled());
    EXPECT_TRUE(c.cmdTrafoStart.Enabled());  // whatever the parameter set
    // Choosing a model starts no process; the tool runs only when undulations are asked for.
    EXPECT_TRUE(services.processes.empty());
    // The lock file is held once the choice succeeds.
    EXPECT_TRUE(QFileInfo::exists(dataDir.filePath(kGeoidLockFile)));

    // Every choice makes the copy again.
    Write(QStringLiteral("ondrel"), "fremd");
    // The stale contents "fremd" are overwritten, which shows that the copy is not skipped when
    // the target already exists.
    Choose(1);
    EXPECT_EQ(Bytes(QStringLiteral("ondrel")), kModelBytes + "\r\n");
}

// Row 3 writes the model file as "modell.OGR" while the disk holds "Modell.ogr", and row 4 writes
// the copy name as "ONDREL".
TEST_F(ModelChoice, NamesInCataloguesAreFoundIgnoringCase) {
    Choose(3);
    EXPECT_TRUE(state.GeoidBereit) << services.MessageTexts().join(u'|').toStdString();
    // The state keeps the catalogue's spelling, not the file's name on disk.
    EXPECT_EQ(state.GeoidModellDatei, QStringLiteral("modell.OGR"));  // the cell as written
    EXPECT_EQ(Bytes(QStringLiteral("ondrel")), kModelBytes + "\r\n");

    // An existing copy in another letter case is the one replaced; no second copy appears.
    Write(QStringLiteral("ondrel"), "alt");
    // On a case-sensitive file system, a careless copy would create "ONDREL" next to "ondrel";
    // instead the existing file is the one written.
    Choose(4);
    EXPECT_TRUE(state.GeoidBereit);
    EXPECT_EQ(Bytes(QStringLiteral("ondrel")), kModelBytes + "\r\n");
    EXPECT_FALSE(QDir(dataDir.path()).entryList(QDir::Files).contains(QStringLiteral("ONDREL")));
}

// Row 5 names fehlt.exe, which is absent, and the choice still succeeds without any message.
TEST_F(ModelChoice, MissingToolIsNoConcernOfTheChoice) {
    Choose(5);
    EXPECT_TRUE(state.GeoidBereit);
    EXPECT_EQ(state.GeoidApp, QStringLiteral("fehlt.exe"));
    EXPECT_TRUE(services.messages.empty());
}

// Row 2 names fehlt.ogr, which is not in the data folder.
TEST_F(ModelChoice, MissingModelFileEndsTheHandler) {
    // The button is disabled beforehand so that the test can see it was left alone.
    c.cmdTrafoStart.SetEnabled(false);
    Choose(2);

    EXPECT_EQ(services.MessageTexts(),
              QStringList{QStringLiteral("Die Geoidfelddatei '") + state.DatenVerzeichnis +
                          QStringLiteral("fehlt.ogr' fehlt! Abbruch!")});
    EXPECT_EQ(services.messages[0].Icon(), vbCritical);
    EXPECT_EQ(services.messages[0].title, QStringLiteral("Vermalto"));
    EXPECT_FALSE(state.GeoidBereit);
    EXPECT_EQ(state.GeoidApp, QString());
    EXPECT_EQ(state.GeoidModellDatei, QString());
    EXPECT_TRUE(c.chkUndulationMinus.Enabled());
    EXPECT_FALSE(c.cmdTrafoStart.Enabled());                         // as it was
    EXPECT_EQ(c.GridKooDb.GridCaption(), QStringLiteral("vorher"));  // no new description
    // Index 2 is row 2, which stays selected even though the choice failed.
    EXPECT_EQ(c.cmbGeoidmodell.ListIndex(), 2);                      // the entry stays selected
}

// Each case adds a catalogue row whose Geoid-Name would overwrite a file of the program or is no
// plain file name; the choice must be refused with the exact message and must touch no file.
TEST_F(ModelChoice, RefusesToOverwriteTheProgramsFiles) {
    // An earlier copy is present, and every refused choice must leave it as it is.
    Write(QStringLiteral("ondrel"), "vorige Kopie");
    const QString folder = dataDir.path() + u'/';
    // The message for a name that would overwrite a program file; the folder comes with its
    // trailing '/'.
    const auto overwrite = [&](const QString& name) {
        return QStringLiteral("Der Geoid-Name '") + name + QStringLiteral("' würde die Programmdatei '") +
               folder + name + QStringLiteral("' überschreiben! Abbruch!");
    };
    // The message for an empty name, or for one that contains a folder part with '/' or '\\'.
    const auto noName = [](const QString& name) {
        return QStringLiteral("Der Geoid-Name '") + name +
               QStringLiteral("' ist kein Dateiname im Datenverzeichnis! Abbruch!");
    };
    // The list holds names of files that are present (the tool, the model, the NTv2 catalogue, the
    // lock file) and names that are not present here, so a refusal cannot rest on the file
    // existing.
    const struct {
        QString geoidName;
        QString message;
    } cases[] = {
        {QStringLiteral("ondrel.exe"), overwrite(QStringLiteral("ondrel.exe"))},  // the tool itself
        {QStringLiteral("ONDREL.EXE"), overwrite(QStringLiteral("ONDREL.EXE"))},
        {QStringLiteral("Modell.ogr"), overwrite(QStringLiteral("Modell.ogr"))},  // the model file
        {QStringLiteral("EGM96_Deutschland.ogr"), overwrite(QStringLiteral("EGM96_Deutschland.ogr"))},
        {QStringLiteral("sys_NTv2.dat"), overwrite(QStringLiteral("sys_NTv2.dat"))},
        {QStringLiteral("Quasigeoidmodell.fil"), overwrite(QStringLiteral("Quasigeoidmodell.fil"))},
        {QStringLiteral("beta2007.mdb"), overwrite(QStringLiteral("beta2007.mdb"))},  // an NTv2 cache
        {QStringLiteral("DGM200.mdb"), overwrite(QStringLiteral("DGM200.mdb"))},
        {QStringLiteral("VermaltoHilfe.htm"), overwrite(QStringLiteral("VermaltoHilfe.htm"))},
        {QStringLiteral("INPUT.USR"), overwrite(QStringLiteral("INPUT.USR"))},
        {kGeoidLockFile, overwrite(kGeoidLockFile)},
        {QString(), noName(QString())},
        {QStringLiteral("../VermaltoHilfe.htm"), noName(QStringLiteral("../VermaltoHilfe.htm"))},
        {QStringLiteral("sub\\ondrel"), noName(QStringLiteral("sub\\ondrel"))},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.geoidName.toStdString());
        // The row gets a fifth field and nothing after it, and its list index is returned to the
        // test.
        const int index = AddModel(QStringLiteral("Test;Modell.ogr;ondrel.exe;") + test.geoidName + u';');
        Choose(index);
        EXPECT_EQ(services.MessageTexts(), QStringList{test.message});
        EXPECT_EQ(services.messages[0].Icon(), vbCritical);
        EXPECT_EQ(services.messages[0].title, QStringLiteral("Vermalto"));
        EXPECT_FALSE(state.GeoidBereit);
        EXPECT_EQ(state.GeoidApp, QString());
        EXPECT_EQ(state.GeoidModellDatei, QString());
        // The tool, the model, the NTv2 catalogue and the earlier copy all keep their bytes.
        EXPECT_EQ(Bytes(QStringLiteral("ondrel.exe")), kToolBytes);
        EXPECT_EQ(Bytes(QStringLiteral("Modell.ogr")), kModelBytes);
        EXPECT_EQ(Bytes(QStringLiteral("sys_NTv2.dat")), QByteArray("catalogue"));
        EXPECT_EQ(Bytes(QStringLiteral("ondrel")), QByteArray("vorige Kopie"));
    }
    // The "../" case must not have written anything outside the data folder.
    EXPECT_FALSE(QFileInfo::exists(dataDir.filePath(QStringLiteral("../VermaltoHilfe.htm"))));
}

// A grid copy that cannot be written or a lock file that cannot be had: the message names that file and the
// system's reason, the choice is cleared, and nothing is left behind.
TEST_F(ModelChoice, FileThatFailsIsNamedWithItsReason) {
    // The lock file and the grid copy, both in the data folder.
    const QString lock = state.DatenVerzeichnis + kGeoidLockFile;
    const QString copy = state.DatenVerzeichnis + QStringLiteral("ondrel");
    // Each case prepares one obstacle, then states the message prefix it expects, the system's
    // reason when that can be fixed, and which extra files remain.
    const struct {
        const char* name;
        std::function<void()> arrange;
        QString begins;    // the message up to the system's reason
        QString reason;    // the system's reason; empty: any
        QStringList left;  // the data folder's files afterwards
    } cases[] = {
        // A folder where the copy should go: the copy cannot replace it, whoever runs the test.
        {"copy onto a folder",
         [&] { ASSERT_TRUE(QDir(dataDir.path()).mkpath(QStringLiteral("ondrel/inhalt"))); },
         QStringLiteral("Die Datei '") + copy + QStringLiteral("' kann nicht geschrieben werden: "),
         QString(),
         {kGeoidLockFile}},
        // A link in the lock file's place is never followed.
        {"lock file a link to a file",
         [&] { ASSERT_TRUE(QFile::link(QStringLiteral("sys_NTv2.dat"), lock)); },
         QStringLiteral("Die Datei '") + lock + QStringLiteral("' kann nicht geöffnet werden: "),
         QString::fromLocal8Bit(std::strerror(ELOOP)),
         {kGeoidLockFile}},  // the link itself
        {"lock file a dangling link",
         [&] { ASSERT_TRUE(QFile::link(QStringLiteral("fehlt/lock"), lock)); },
         QStringLiteral("Die Datei '") + lock + QStringLiteral("' kann nicht geöffnet werden: "),
         QString::fromLocal8Bit(std::strerror(ELOOP)),
         {}},
    };
    // The cases share the fixture, so each one cleans up its obstacle at the end.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        test.arrange();
        // The button is disabled beforehand, and a failed choice must not enable it.
        c.cmdTrafoStart.SetEnabled(false);
        Choose(1);

        ASSERT_EQ(services.messages.size(), 1u);
        const QString& message = services.messages[0].prompt;
        EXPECT_TRUE(message.startsWith(test.begins)) << message.toStdString();
        EXPECT_TRUE(message.endsWith(QStringLiteral(". Abbruch!"))) << message.toStdString();
        // The reason is never empty, whatever text the system gives.
        EXPECT_GT(message.size(), test.begins.size() + QStringLiteral(". Abbruch!").size());
        if (!test.reason.isEmpty()) {
            // ELOOP is the error a POSIX open reports when it is told not to follow a final
            // symbolic link.
            EXPECT_EQ(message, test.begins + test.reason + QStringLiteral(". Abbruch!"));
        }
        EXPECT_EQ(services.messages[0].Icon(), vbCritical);
        EXPECT_FALSE(state.GeoidBereit);
        EXPECT_EQ(state.GeoidApp, QString());
        EXPECT_FALSE(c.cmdTrafoStart.Enabled());
        EXPECT_EQ(Bytes(QStringLiteral("sys_NTv2.dat")), QByteArray("catalogue"));
        // No work file of the failed copy is left behind, and no copy was made.
        QStringList files = QDir(dataDir.path()).entryList(QDir::Files | QDir::Hidden);
        QStringList expected = QStringList{QStringLiteral("Modell.ogr"), QStringLiteral("ondrel.exe"),
                                           QStringLiteral("sys_NTv2.dat")} +
                               test.left;
        files.sort();
        expected.sort();
        EXPECT_EQ(files, expected);

        // The folder case leaves "ondrel/" behind; removing it here, together with the lock, gives
        // the next case a clean folder.
        QDir(copy).removeRecursively();
        QFile::remove(lock);
    }
}

}  // namespace
}  // namespace vermalto
