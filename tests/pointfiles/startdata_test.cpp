// The start-data dialog as a logic form: its design texts, the load, the lime-ship presets of its timer,
// every handler and what each writes into the shared start data and the main window, and the two ways it
// ends.

#include "pointfiles/startdata.h"
#include "pointfiles/startdatawindow.h"

#include "base/services.h"
#include "geodesy/catalogues.h"
#include "runs/heights/quasigeoid.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include "tests/support/testapp.h"

#include <gtest/gtest.h>

namespace vermalto {
namespace {

// The length 9 is passed explicitly so the leading zero byte does not end the literal; the
// model-choice test compares the copied grid against exactly these bytes.
const QByteArray kModelBytes("\x00\x01\x02 grid\x80", 9);

// Each test gets a fresh data folder, scripted services and main-window controls holding "ohne"
// plus two model rows: one whose grid file exists and one whose file is never written.
class StartData : public ::testing::Test {
  protected:
    void SetUp() override {
        TestApp();  // the form's timer and the window need one
        ASSERT_TRUE(dataDir.isValid());
        // The trailing slash matters because the missing-file message is expected as
        // DatenVerzeichnis followed directly by the file name, e.g. "<dir>/fehlt.ogr".
        state.DatenVerzeichnis = dataDir.path() + u'/';
        // Only Modell.ogr is written; fehlt.ogr stays absent, so the second model row is the
        // refused case.
        QFile model(dataDir.filePath(QStringLiteral("Modell.ogr")));
        ASSERT_TRUE(model.open(QIODevice::WriteOnly));
        model.write(kModelBytes);
        model.close();

        for (const CatalogueColumn& column : CatalogueColumns(Catalogue::GeoidModel))
            c.GridGeoidmodell.AddColumn(column.key, column.caption, column.widthTwips);
        // "ohne" takes index 0, so the two models become indices 1 and 2 here and in the dialog,
        // whose list is a copy of these items.
        c.cmbGeoidmodell.AddItem(QStringLiteral("ohne"));
        for (const char* row :
             {"Modell;Modell.ogr;ondrel.exe;ondrel;;", "Fehlt;fehlt.ogr;ondrel.exe;ondrel;;"}) {
            const QString text = QString::fromUtf8(row);
            // A copy is changed because replace works in place, and the semicolon form of text is
            // still needed by section on the next line.
            c.GridGeoidmodell.AddRow(QString(text).replace(u';', u'\t'));
            // section(';', 0, 0) takes the first field, e.g. "Modell" from
            // "Modell;Modell.ogr;ondrel.exe;ondrel;;".
            c.cmbGeoidmodell.AddItem(text.section(u';', 0, 0));
        }
        // Counting calls lets the tests tell a model set through the main window's own handler
        // (the load, 1 call) from a model only written into it (a dialog choice, 0 calls).
        c.cmbGeoidmodell.onClick = [this] {
            ++mainModelClicks;
            cmbGeoidmodell_Click(c, state);
        };
        // "ohne" as the parameter set is the baseline that the start-button test changes and
        // restores.
        c.ComboTrafoPara.SetText(QStringLiteral("ohne"));
        // 75 is the approximate height the dialog shows and restores when the Null box is cleared
        // again.
        c.orthoNaeherungshoehe.SetText(QStringLiteral("75"));
    }

    // A loaded dialog, as the import road shows it.
    FormLumetraSystemAuswahl& Loaded() {
        // The recorded service calls are cleared after the load so that its own effects don't
        // count in the test's assertions.
        form.Form_Load();
        services.ClearRecord();
        return form;
    }

    QTemporaryDir dataDir;
    ScriptedServices services;
    // Declared after services, so it is built after the object it is given and destroyed before
    // it.
    ServicesScope scope{services};
    MainWindowControls c;
    SharedState state;
    int mainModelClicks = 0;
    // Members are built in declaration order, so c and state already exist when the form takes
    // them; it is also destroyed first.
    FormLumetraSystemAuswahl form{c, state};
};

TEST_F(StartData, DesignTexts) {
    EXPECT_EQ(FormLumetraSystemAuswahl::Caption(),
              QStringLiteral("Eigenschaften der Startdaten für Lage und Höhe"));
    EXPECT_EQ(form.frameSystem.Caption(), QStringLiteral(" 3D-Koordinatensystemparameter Startdaten "));
    EXPECT_EQ(form.lblStartsys.Caption(), QStringLiteral("1. Auswahl Koordinatensystem mit Geoidmodell:"));
    EXPECT_EQ(form.lblAbbildung.Caption(), QStringLiteral("2. Auswahl Koordinatenabbildung:"));
    EXPECT_EQ(form.frameGeoidModell.Caption(),
              QStringLiteral("3. Geoidmodell: DHHN-Höhe <> ellipsoidische Höhe "));
    EXPECT_EQ(form.lblSonderfunktion.Caption(), QStringLiteral("Sonderfunktionen für Startdaten:"));
    EXPECT_EQ(form.lblNaeherungshoehe.Caption(), QStringLiteral("Näherungshöhe:"));
    EXPECT_EQ(form.lblNaeherungshoeheEinheit.Caption(), QStringLiteral("m"));

    struct Option {
        OptionArray& group;
        int index;
        const char* caption;
        const char* toolTip;
    };
    const char* heights = "Geograf-Format: es werden nur Höhen, mittels identischer Punktnummer, zugeordnet";
    const Option options[] = {
        {form.Startsys, 0, "ETRS89 mit UTM (GRS1980)",
         "WGS1984 ist näherungsweise Deutschlandweit ETRS89 gleichgesetzt"},
        {form.Startsys, 1, "GK42/83, GK43, S4283 (Krassowski)", ""},
        {form.Startsys, 2, "RD40/83, RD83, PD83, DHDN (Bessel)", ""},
        {form.Startsys, 3, "WGS1984 (WGS1984)", "WGS1984 (WGS1984): Verwendung ohne NTV2-Trafo"},
        {form.StartAbbildung, 0, "verebnet oder Gitter mit Rechtswert, Hochwert, Höhe",
         "verebnete oder Gitter Koordinaten"},
        {form.StartAbbildung, 1, "Geozentrisch oder Kartesisch mit X, Y, Z",
         "geozentrische oder kartesische Koordinaten"},
        {form.StartAbbildung, 2, "Geographisch oder Geodätisch mit Breite, Länge, Höhe",
         "geographische oder geodätische Koordinaten"},
        {form.FormatEingabeGeographisch, 0, "mit Grad Minute Sekunde 0°00'00.0\"",
         "Format: [1001   51°51'52.31\"  13°56' 8.63\"]"},
        {form.FormatEingabeGeographisch, 1, "mit Dezimalgrad 0.0°", "Format: [1001   51.86451°  13.93571°]"},
        {form.FormatEingabeGeographisch, 2, "mit Dezimalminute 0°00.0'",
         "Format: [1001   51°51.13'  13°56.23']"},
        {form.FormatEingabeGeographisch, 3, "mit Dezimalsekunde 0.0''",
         "Format: [1001   186712.12''  50168.63'']"},
        {form.Sonderfunktion, 0, "ohne", heights},
        {form.Sonderfunktion, 1, "PCYXZ GG verebnet - nur Höhen überschreiben", heights},
        {form.Sonderfunktion, 2, "PCYXZ GG verebnet - nur fehlende Punkte ergänzen",
         "Geograf-Format: es werden nur fehlende Daten, mittels identischer Punktnummer, neu eingelesen"},
    };
    // where names the failing option, e.g. "Startsys(2)".
    for (const Option& option : options) {
        const OptionButton& button = option.group[option.index];
        const std::string where =
            option.group.Name().toStdString() + "(" + std::to_string(option.index) + ")";
        EXPECT_EQ(button.Caption(), QString::fromUtf8(option.caption)) << where;
        EXPECT_EQ(button.ToolTip(), QString::fromUtf8(option.toolTip)) << where;
        // At design time only the option with index 0 of each group is set.
        EXPECT_EQ(button.Value(), option.index == 0) << where;
    }

    struct Other {
        const Control& control;
        const char* caption;
        const char* toolTip;
    };
    const Other others[] = {
        {form.orthoNaeherungshoehe, "", "Näherungshöhe bei Höhe 0.000m"},
        {form.chkStartOhneNaeherungshoehe, "Null", "verwende auch Null-Höhen"},
        {form.cmbGeoidmodell, "", "Ziel-Höhe = Start-Höhe + Geoidundulation"},
        {form.UndulationMinus, "Zielhöhe = Starthöhe - Geoidundulation",
         "Standard (ohne Auswahl): Ziel-Höhe = Start-Höhe + Geoidundulation"},
        {form.cmdLaden, "weiter", ""},
    };
    for (const Other& other : others) {
        EXPECT_EQ(other.control.Caption(), QString::fromUtf8(other.caption))
            << other.control.Name().toStdString();
        EXPECT_EQ(other.control.ToolTip(), QString::fromUtf8(other.toolTip))
            << other.control.Name().toStdString();
    }
    // Without any load, the dialog's height already equals the main window's 75 from SetUp.
    EXPECT_EQ(form.orthoNaeherungshoehe.Text(), QStringLiteral("75"));
    EXPECT_EQ(form.chkStartOhneNaeherungshoehe.Value(), 0);
    EXPECT_EQ(form.UndulationMinus.Value(), 0);
    EXPECT_EQ(form.cmbGeoidmodell.Text(), QStringLiteral("ohne"));
    // The timer waits disabled until Form_Load switches it on.
    EXPECT_EQ(form.Timer1.Interval(), 100);
    EXPECT_FALSE(form.Timer1.Enabled());
    EXPECT_TRUE(form.cmdLaden.Enabled());
}

TEST_F(StartData, LoadResetsTheStartDataAndTheMainWindowsModel) {
    // Every field is set away from its load value, so each expectation below shows an actual
    // reset.
    state.StartKoordArt = 2;
    state.StartEllipsoid = QStringLiteral("Bessel");
    state.StartSystemName = QStringLiteral("RD83");
    state.StartKoordArtText = QStringLiteral("geographisch");
    state.GeoidApp = QStringLiteral("ondrel.exe");
    state.GeoidModellDatei = QStringLiteral("Modell.ogr");
    state.GeoidBereit = true;
    state.ImportModus = 2;
    state.GeoEingabeFormat = 3;
    // The wait cursor is switched on to show that the load switches it off.
    services.SetWaitCursor(true);
    c.cmbGeoidmodell.SetListIndex(1);
    c.chkUndulationMinus.SetValue(1);
    mainModelClicks = 0;

    form.Form_Load();

    EXPECT_FALSE(services.waitCursor);
    EXPECT_EQ(state.StartKoordArt, 0);
    EXPECT_EQ(state.StartEllipsoid, QStringLiteral("0"));
    EXPECT_EQ(state.StartSystemName, QStringLiteral("ETRS89"));
    EXPECT_EQ(state.StartKoordArtText, QStringLiteral("verebnet"));
    EXPECT_TRUE(state.GeoidApp.isEmpty());
    EXPECT_TRUE(state.GeoidModellDatei.isEmpty());
    EXPECT_FALSE(state.GeoidBereit);
    EXPECT_EQ(state.ImportModus, 0);
    EXPECT_EQ(state.GeoEingabeFormat, 3);  // kept from the last import
    // The dialog's list: the main window's entries, showing the first without a choice.
    EXPECT_EQ(form.cmbGeoidmodell.Items(), c.cmbGeoidmodell.Items());
    EXPECT_EQ(form.cmbGeoidmodell.Text(), QStringLiteral("ohne"));
    // The text reads "ohne" while nothing is selected.
    EXPECT_EQ(form.cmbGeoidmodell.ListIndex(), -1);
    EXPECT_TRUE(form.cmbGeoidmodell.Enabled());
    // The notation options stay off because the load sets the kind to 0 (verebnet).
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(form.FormatEingabeGeographisch[i].Enabled()) << i;
    // The main window's model: "ohne" through its own handler.
    EXPECT_EQ(mainModelClicks, 1);
    EXPECT_EQ(c.cmbGeoidmodell.ListIndex(), 0);
    EXPECT_EQ(c.chkUndulationMinus.Value(), 0);
    EXPECT_FALSE(c.chkUndulationMinus.Enabled());
    EXPECT_TRUE(form.Timer1.Enabled());
}

TEST_F(StartData, TimerPresetsTheLimeShipFormats) {
    struct Case {
        int filterIndex;
        int kind;
        int notation;
        const char* kindText;
    };
    const Case cases[] = {
        {7, 2, 2, "geographisch"},  // Varnel: degrees and decimal minutes
        {8, 2, 1, "geographisch"},  // Orve: decimal degrees
        {2, 0, 0, "verebnet"},      // any other format: nothing preset, the notation kept
    };
    for (const Case& test : cases) {
        // Each case builds a new dialog on the same c and state, so state carried from an earlier
        // case is expected to persist; notationBefore captures it.
        FormLumetraSystemAuswahl dialog(c, state);
        c.CommonDialog1.filterIndex = test.filterIndex;
        dialog.Form_Load();
        // A model chosen before the tick is dropped by the preset.
        dialog.cmbGeoidmodell.SetListIndex(1);
        // The tick must hand control to the event loop at least once, seen as a rise of
        // doEventsCount.
        const int turns = services.doEventsCount;
        const int notationBefore = state.GeoEingabeFormat;
        dialog.Timer1.Fire();
        EXPECT_GT(services.doEventsCount, turns) << test.filterIndex;
        EXPECT_FALSE(dialog.Timer1.Enabled()) << test.filterIndex;
        EXPECT_EQ(dialog.StartAbbildung.SelectedIndex(), test.kind) << test.filterIndex;
        EXPECT_EQ(dialog.FormatEingabeGeographisch.SelectedIndex(), test.notation) << test.filterIndex;
        EXPECT_EQ(state.StartKoordArt, test.kind) << test.filterIndex;
        // For kind 0 the shared notation is left alone; e.g. filter 2 after filter 8 still holds
        // 1.
        EXPECT_EQ(state.GeoEingabeFormat, test.kind == 2 ? test.notation : notationBefore)
            << test.filterIndex;
        EXPECT_EQ(state.StartKoordArtText, QString::fromUtf8(test.kindText)) << test.filterIndex;
        EXPECT_EQ(state.GeoidBereit, test.kind == 0) << test.filterIndex;
        EXPECT_EQ(dialog.cmbGeoidmodell.ListIndex(), test.kind == 0 ? 1 : 0) << test.filterIndex;
        EXPECT_EQ(dialog.FormatEingabeGeographisch[1].Enabled(), test.kind == 2) << test.filterIndex;
    }
}

TEST_F(StartData, StartSystemWritesItsIndexAndName) {
    FormLumetraSystemAuswahl& f = Loaded();
    // Order matters because index 3 keeps the previous name: the first 3 follows 1 and keeps
    // "GK42/83", the last follows 0 and keeps "ETRS89".
    const std::tuple<int, const char*, const char*> cases[] = {
        {1, "1", "GK42/83"}, {3, "3", "GK42/83"},  // 3 keeps the name of the system before
        {2, "2", "RD83"},    {0, "0", "ETRS89"},  {3, "3", "ETRS89"},
    };
    for (const auto& [index, text, name] : cases) {
        f.Startsys.Select(index);
        EXPECT_EQ(state.StartEllipsoid, QString::fromUtf8(text)) << index;
        EXPECT_EQ(state.StartSystemName, QString::fromUtf8(name)) << index;
        // Every start-system choice sets the model list back to "ohne" and leaves it enabled.
        EXPECT_EQ(f.cmbGeoidmodell.ListIndex(), 0) << index;
        EXPECT_TRUE(f.cmbGeoidmodell.Enabled()) << index;
    }
}

TEST_F(StartData, CoordinateKindSetsTextNotationAndModelList) {
    FormLumetraSystemAuswahl& f = Loaded();
    f.Startsys.Select(1);  // Krassowski: the model list is offered all the same
    struct Case {
        int kind;
        const char* text;
        bool modelList;
        bool notation;
    };
    const Case cases[] = {
        {1, "geozentrisch", false, false},
        {2, "geographisch", true, true},
        {0, "verebnet", true, false},
    };
    for (const Case& test : cases) {
        // Notation 3 is set in the dialog and in the state before each kind, so the reset to 0 is
        // visible every time.
        f.FormatEingabeGeographisch.Select(3);
        state.GeoEingabeFormat = 3;
        f.StartAbbildung.Select(test.kind);
        EXPECT_EQ(state.StartKoordArt, test.kind);
        EXPECT_EQ(state.StartKoordArtText, QString::fromUtf8(test.text));
        // Only geozentrisch turns the model list off; verebnet and geographisch keep it on.
        EXPECT_EQ(f.cmbGeoidmodell.Enabled(), test.modelList) << test.kind;
        EXPECT_EQ(f.cmbGeoidmodell.ListIndex(), 0) << test.kind;
        EXPECT_EQ(f.cmbGeoidmodell.Text(), QStringLiteral("ohne")) << test.kind;
        EXPECT_EQ(f.FormatEingabeGeographisch.SelectedIndex(), 0) << test.kind;
        EXPECT_EQ(state.GeoEingabeFormat, 0) << test.kind;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(f.FormatEingabeGeographisch[i].Enabled(), test.notation) << test.kind << " " << i;
        // With the model back at "ohne" the undulation sign cannot be chosen.
        EXPECT_FALSE(f.UndulationMinus.Enabled()) << test.kind;
    }
    // The notation options write their index.
    f.StartAbbildung.Select(2);
    for (int notation : {2, 1, 3, 0}) {
        f.FormatEingabeGeographisch.Select(notation);
        EXPECT_EQ(state.GeoEingabeFormat, notation);
    }
}

TEST_F(StartData, ChoosingAModelCopiesItsGridAndPreparesTheHeights) {
    FormLumetraSystemAuswahl& f = Loaded();
    // The start button is disabled first, so the choice is seen to enable it.
    c.cmdTrafoStart.SetEnabled(false);
    mainModelClicks = 0;

    // Index 1 is "Modell", whose grid file SetUp wrote.
    f.cmbGeoidmodell.SetListIndex(1);

    EXPECT_TRUE(services.messages.empty());
    QFile copy(dataDir.filePath(QStringLiteral("ondrel")));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // The copy holds the nine model bytes followed by CR LF, eleven bytes in all.
    EXPECT_EQ(copy.readAll(), kModelBytes + "\r\n");
    EXPECT_TRUE(state.GeoidBereit);
    EXPECT_EQ(state.GeoidApp, QStringLiteral("ondrel.exe"));
    EXPECT_EQ(state.GeoidModellDatei, QStringLiteral("Modell.ogr"));
    EXPECT_TRUE(f.UndulationMinus.Enabled());
    EXPECT_EQ(f.UndulationMinus.Value(), 0);
    EXPECT_TRUE(c.cmdTrafoStart.Enabled());
    // The main window shows the model's name; its own handler does not run for it.
    EXPECT_EQ(c.cmbGeoidmodell.Text(), QStringLiteral("Modell"));
    EXPECT_EQ(c.cmbGeoidmodell.ListIndex(), 1);  // selected, so that the runs' height step sees it
    EXPECT_EQ(mainModelClicks, 0);
    // After a successful choice the focus moves to weiter.
    EXPECT_EQ(f.FocusedControl(), &f.cmdLaden);

    // The sign of the undulation goes to the main window.
    f.UndulationMinus.SetValue(1);
    EXPECT_EQ(c.chkUndulationMinus.Value(), 1);
    f.UndulationMinus.SetValue(0);
    EXPECT_EQ(c.chkUndulationMinus.Value(), 0);

    // A later start-system or kind choice drops the model.
    f.UndulationMinus.SetValue(1);
    f.Startsys.Select(2);
    EXPECT_FALSE(state.GeoidBereit);
    EXPECT_EQ(f.cmbGeoidmodell.ListIndex(), 0);
    EXPECT_EQ(f.UndulationMinus.Value(), 0);
    EXPECT_FALSE(f.UndulationMinus.Enabled());
    EXPECT_EQ(c.chkUndulationMinus.Value(), 0);
    EXPECT_EQ(c.cmbGeoidmodell.Text(), QStringLiteral("ohne"));
}

TEST_F(StartData, AMissingModelFileIsRefusedAndTheMainWindowKeepsItsModel) {
    FormLumetraSystemAuswahl& f = Loaded();
    c.cmdTrafoStart.SetEnabled(false);
    // Captured after the load, so it is the main window's text after the load's reset to "ohne".
    const QString mainText = c.cmbGeoidmodell.Text();

    f.cmbGeoidmodell.SetListIndex(2);

    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].prompt, QStringLiteral("Die Geoidfelddatei '") + state.DatenVerzeichnis +
                                               QStringLiteral("fehlt.ogr' fehlt! Abbruch!"));
    EXPECT_EQ(services.messages[0].Icon(), vbCritical);
    EXPECT_EQ(services.messages[0].title, QStringLiteral("Vermalto"));
    EXPECT_FALSE(state.GeoidBereit);
    EXPECT_TRUE(state.GeoidApp.isEmpty());
    EXPECT_TRUE(state.GeoidModellDatei.isEmpty());
    // The dialog still shows the refused name, while the shared state stays empty.
    EXPECT_EQ(f.cmbGeoidmodell.Text(), QStringLiteral("Fehlt"));
    EXPECT_EQ(c.cmbGeoidmodell.Text(), mainText);
    EXPECT_FALSE(c.cmdTrafoStart.Enabled());
    // A refused choice moves the focus nowhere.
    EXPECT_EQ(f.FocusedControl(), nullptr);
}

TEST_F(StartData, OhneSetsTheStartButtonByTheParameterSet) {
    // The applied set's start system matches the data's, so applying it again keeps the button as it is.
    c.txtTrafoParaStart.SetText(QStringLiteral("ETRS89"));
    for (const char* parameterSet : {"ohne", "BETA2007 RD83 > ETRS89"}) {
        // The same fixture form is loaded again for each parameter set.
        FormLumetraSystemAuswahl& f = Loaded();
        // A model is chosen first, so choosing "ohne" next is a real change back.
        f.cmbGeoidmodell.SetListIndex(1);
        c.ComboTrafoPara.SetText(QString::fromUtf8(parameterSet));
        f.cmbGeoidmodell.SetListIndex(0);
        // The button ends enabled exactly when the parameter set is not "ohne".
        EXPECT_EQ(c.cmdTrafoStart.Enabled(), QString::fromUtf8(parameterSet) != QStringLiteral("ohne"))
            << parameterSet;
        EXPECT_TRUE(state.GeoidApp.isEmpty());
        EXPECT_FALSE(c.chkUndulationMinus.Enabled());
        EXPECT_EQ(c.cmbGeoidmodell.ListIndex(), 0);
        EXPECT_EQ(c.cmbGeoidmodell.Text(), QStringLiteral("ohne"));
        // Restores SetUp's parameter set before the next load.
        c.ComboTrafoPara.SetText(QStringLiteral("ohne"));
    }
}

TEST_F(StartData, ApproximateHeightAndSpecialMode) {
    FormLumetraSystemAuswahl& f = Loaded();
    f.orthoNaeherungshoehe.SetText(QStringLiteral("120.5"));
    // Checking Null replaces the typed 120.5 by "0".
    f.chkStartOhneNaeherungshoehe.SetValue(1);
    EXPECT_EQ(f.orthoNaeherungshoehe.Text(), QStringLiteral("0"));
    f.orthoNaeherungshoehe.SetText(QStringLiteral("33"));
    // Clearing it brings back the main window's 75, not the 33 typed meanwhile.
    f.chkStartOhneNaeherungshoehe.SetValue(0);
    EXPECT_EQ(f.orthoNaeherungshoehe.Text(), QStringLiteral("75"));

    // Each selection writes its index; the order 2, 1, 0 makes every write a change.
    for (int mode : {2, 1, 0}) {
        f.Sonderfunktion.Select(mode);
        EXPECT_EQ(state.ImportModus, mode);
    }
}

TEST_F(StartData, WeiterCopiesTheApproximateHeightTheCloseBoxDoesNot) {
    c.orthoNaeherungshoehe.SetText(QStringLiteral("75"));
    int shown = 0;
    // The callback stands in for showing the dialog; shown proves it ran exactly once, with the
    // dialog already loaded.
    StartdatenDialogZeigen(c, state, [&](FormLumetraSystemAuswahl& f) {
        ++shown;
        EXPECT_TRUE(f.Timer1.Enabled());  // loaded before it is shown
        f.Startsys.Select(1);
        f.Sonderfunktion.Select(2);
        f.orthoNaeherungshoehe.SetText(QStringLiteral("12.5"));
        int unloads = 0;
        f.onUnload = [&] { ++unloads; };
        // Weiter unloads the dialog once and stops its timer.
        f.cmdLaden.Click();
        EXPECT_TRUE(f.Unloaded());
        EXPECT_EQ(unloads, 1);
        EXPECT_FALSE(f.Timer1.Enabled());
    });
    EXPECT_EQ(shown, 1);
    // Weiter copies the typed height, here 12.5, into the main window.
    EXPECT_EQ(c.orthoNaeherungshoehe.Text(), QStringLiteral("12.5"));
    // Start system 1 is stored as the text "1".
    EXPECT_EQ(state.StartEllipsoid, QStringLiteral("1"));
    EXPECT_EQ(state.ImportModus, 2);

    StartdatenDialogZeigen(c, state, [&](FormLumetraSystemAuswahl& f) {
        f.StartAbbildung.Select(1);
        f.Sonderfunktion.Select(1);
        f.orthoNaeherungshoehe.SetText(QStringLiteral("99"));
        // The close box unloads too, but leaves the main window's height at 12.5 instead of taking
        // 99.
        f.CloseBox();
        EXPECT_TRUE(f.Unloaded());
    });
    // The choices stay; only the approximate height is not copied.
    EXPECT_EQ(c.orthoNaeherungshoehe.Text(), QStringLiteral("12.5"));
    EXPECT_EQ(state.StartKoordArt, 1);
    EXPECT_EQ(state.StartKoordArtText, QStringLiteral("geozentrisch"));
    EXPECT_EQ(state.ImportModus, 1);
}

// --- on screen ---

TEST_F(StartData, WindowShowsTheControlsAndEndsWithWeiter) {
    FormLumetraSystemAuswahl& f = Loaded();
    // The window is built on a dialog that is already loaded.
    FormLumetraSystemAuswahlWindow window(f);
    EXPECT_EQ(window.windowTitle(), FormLumetraSystemAuswahl::Caption());
    auto* frame = window.findChild<QGroupBox*>(QStringLiteral("frameGeoidModell"));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->title(), QStringLiteral("3. Geoidmodell: DHHN-Höhe <> ellipsoidische Höhe "));
    // Option buttons are found by the group name with the index in parentheses.
    auto* geographic = window.findChild<QRadioButton*>(QStringLiteral("StartAbbildung(2)"));
    ASSERT_NE(geographic, nullptr);
    auto* notation = window.findChild<QRadioButton*>(QStringLiteral("FormatEingabeGeographisch(1)"));
    ASSERT_NE(notation, nullptr);
    // After the load the kind is verebnet, so the notation buttons are disabled on screen as well.
    EXPECT_FALSE(notation->isEnabled());
    // A click of the user reaches the handlers.
    geographic->click();
    EXPECT_EQ(state.StartKoordArtText, QStringLiteral("geographisch"));
    EXPECT_TRUE(notation->isEnabled());
    // The on-screen object names use umlauts, unlike the member names.
    auto* height = window.findChild<QLineEdit*>(QStringLiteral("orthoNäherungshöhe"));
    ASSERT_NE(height, nullptr);
    EXPECT_EQ(height->text(), QStringLiteral("75"));
    // A real click on the Null box reaches the handler, which sets the height to "0".
    window.findChild<QCheckBox*>(QStringLiteral("chkStartOhneNäherungshöhe"))->click();
    EXPECT_EQ(height->text(), QStringLiteral("0"));

    auto* next = window.findChild<QPushButton*>(QStringLiteral("cmdLaden"));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->text(), QStringLiteral("weiter"));
    // Shown first, so isVisible turning false proves that weiter hides the window.
    window.show();
    next->click();
    EXPECT_TRUE(f.Unloaded());
    EXPECT_FALSE(window.isVisible());
    // The "0" forced by the Null box is what weiter copies.
    EXPECT_EQ(c.orthoNaeherungshoehe.Text(), QStringLiteral("0"));
}

TEST_F(StartData, TheCloseBoxOfTheWindowContinuesTheImport) {
    // Set explicitly, so the unchanged 75 at the end shows the typed 5 was not copied.
    c.orthoNaeherungshoehe.SetText(QStringLiteral("75"));
    int closed = 0;
    // The modal display of the program, ended by the close box while it runs.
    StartdatenDialogZeigen(c, state, [&](FormLumetraSystemAuswahl& f) {
        f.orthoNaeherungshoehe.SetText(QStringLiteral("5"));
        // The zero-delay shot runs once the modal loop is turning and closes whatever QDialog is
        // modal at that moment; closed shows that one was found.
        QTimer::singleShot(0, [&] {
            if (auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ++closed;
                window->close();
            }
        });
        // The program's modal display blocks here until the close box ends it.
        StartDataShowModal(nullptr)(f);
        EXPECT_TRUE(f.Unloaded());
    });
    EXPECT_EQ(closed, 1);
    // Closing the window keeps the main window's height instead of taking the typed 5.
    EXPECT_EQ(c.orthoNaeherungshoehe.Text(), QStringLiteral("75"));
}

}  // namespace
}  // namespace vermalto
