#include "mainwindow/formlumetra.h"

#include "foundation/dao.h"
#include "foundation/decimalsep.h"
#include "foundation/files.h"
#include "foundation/numtext.h"
#include "foundation/pointdb.h"
#include "foundation/text.h"
#include "mainwindow/version.h"
#include "platform/db/filelocks.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace vermalto {

namespace {

// Toolbar keys; the program compares them exactly, umlauts included.
const QString kBtnDbOeffnen = QStringLiteral("btnDbÖffnen");
const QString kBtnDbSpeichernUnter = QStringLiteral("btnDbSpeichernUnter");
const QString kBtnGoogleMap = QStringLiteral("btnGoogleMap");
const QString kBtnSpaltenansicht = QStringLiteral("btnSpaltenansicht");  // no command of its own
const QString kBtnNTv2 = QStringLiteral("btnNTv2");
const QString kBtnPlaceholder = QStringLiteral("btnPlaceholder");
const QString kBtnHilfe = QStringLiteral("btnHilfe");
const QString kBtnDBEnde = QStringLiteral("btnDBEnde");

// Position of the grids on their tab's page.
constexpr int kGridLeftInTabStrip = 90;
constexpr int kGridTopInTabStrip = 90;
constexpr int kToolbarHeight = 400;
constexpr int kStatusBarHeight = 360;

// One start-up step: a failure skips it and start-up goes on.
template <typename Step>
void Schritt(Step&& step) {
    try {
        step();
    } catch (const std::exception&) {
    }
}

int PixelBreite(const QString& text) {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QFontMetrics(QGuiApplication::font()).horizontalAdvance(text);
    return static_cast<int>(text.size()) * 7;
}

}  // namespace

[[noreturn]] void ProzessSofortBeenden(int exitCode) {
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

int SpaltenbreiteFuerCaption(int captionPixels) {
    const int breite = static_cast<int>(Round(1.2 * captionPixels * kTwipsPerPixel));
    return breite < kMindestSpaltenbreite ? kMindestSpaltenbreite : breite;
}

// --- ListenGrid ---

void ListenGrid::FitColumnWidths() {
    for (int i = 1; i <= grid_.ColumnCount(); ++i) {
        const int breite = SpaltenbreiteFuerCaption(form_.TextBreite(grid_.ColumnAt(i).caption));
        grid_.SetColumnWidth(i, breite);
        grid_.SetColumnFitWidth(i, breite);
        grid_.AdjustColumn(i);
    }
}

int ListenGrid::FindEllipsoidRow(const QString& ellipsoidName) const {
    return grid_.FindRow(ellipsoidName, grid_.ColumnIndex(QStringLiteral("Ellipsoidname")), 1, true);
}

// --- the controls the system lookups reach ---

class FormLumetra::SystemSteuerung : public SystemControls {
  public:
    explicit SystemSteuerung(FormLumetra& form) : form_(form) {}
    void SelectZoneStart() override { form_.BtZoneStart.Select(); }
    void SelectZoneZiel() override { form_.BtZoneZiel.Select(); }
    void ClearZielZone() override { form_.zielZone.Clear(); }
    void AddZielZone(const QString& item) override { form_.zielZone.AddItem(item); }
    void SetZielZoneText(const QString& text) override { form_.zielZone.SetText(text); }
    void ShowZielZoneDropDown() override { form_.zielZone.ShowDropDown(); }
    void AddStartsysItem(const QString& item) override { form_.cmbStartsys.AddItem(item); }
    QStringList StartsysItems() const override { return form_.cmbStartsys.Items(); }
    void SetStartsysText(const QString& text) override { form_.cmbStartsys.SetText(text); }
    KoordSysGrid& GridKoordSys() override { return form_.koordSysListe_; }

  private:
    FormLumetra& form_;
};

// --- FormLumetra ---

FormLumetra::FormLumetra(StartParameter parameter)
    : parameter_(std::move(parameter)),
      systemSteuerung_(std::make_unique<SystemSteuerung>(*this)),
      parameterControls_{frameSystem,        frameAbbildung,   frameZone,       frameParaTrafo,
                         frameAuswParaTrafo, frameGeoidModell, AuswahlTrafoTyp, AuswahlTrafoRichtung,
                         ComboTrafoPara,     cmbStartZone,     cmbStartsys,     zielZone,
                         chkZoneIndividuell},
      parameterScope_(parameterControls_) {
    ToolbarEinrichten();
    EntwurfsLayout();
    HandlerVerbinden();
}

FormLumetra::~FormLumetra() = default;

int FormLumetra::TextBreite(const QString& text) const {
    return measureText ? measureText(text) : PixelBreite(text);
}

void FormLumetra::SetCaption(const QString& caption) {
    if (caption_ == caption) return;
    caption_ = caption;
    if (onWindowChanged) onWindowChanged();
}

void FormLumetra::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (onWindowChanged) onWindowChanged();
}

SystemControls& FormLumetra::Systemsteuerung() {
    return *systemSteuerung_;
}

const KatalogLadeErgebnis& FormLumetra::Ladung(Katalog katalog) const {
    return ladungen_[static_cast<std::size_t>(katalog)];
}

void FormLumetra::ToolbarEinrichten() {
    using Kind = Toolbar::Kind;
    Coolbar2.Move(0, 0, kDesignWidth, kToolbarHeight);
    Coolbar2.AddButton(kBtnDbOeffnen, QStringLiteral("Datei importieren"), Kind::Button, 112);
    Coolbar2.AddButton(kBtnDbSpeichernUnter, QStringLiteral("Datei exportieren"), Kind::Button, 112).enabled =
        false;
    Coolbar2.AddButton(kBtnGoogleMap, QStringLiteral("OpenStreet"), Kind::Toggle, 84).enabled = false;
    Coolbar2.AddButton(QString(), QString(), Kind::Separator, 8);
    Coolbar2.AddButton(kBtnSpaltenansicht, QStringLiteral("Spaltenansicht"), Kind::DropDown, 118,
                       QStringLiteral("Spalten entsprechend Transformation anzeigen"));
    Coolbar2.AddMenuItem(kBtnSpaltenansicht, QStringLiteral("btnSpalten1"), QStringLiteral("alle Spalten"));
    Coolbar2.AddMenuItem(kBtnSpaltenansicht, QStringLiteral("btnSpalten2"),
                         QStringLiteral("nur Startsystem"));
    Coolbar2.AddMenuItem(kBtnSpaltenansicht, QStringLiteral("btnSpalten3"), QStringLiteral("nur Zielsystem"));
    Coolbar2.AddMenuItem(kBtnSpaltenansicht, QStringLiteral("btnSpalten4"),
                         QStringLiteral("nur Start- und Zielsystem"));
    Coolbar2.AddButton(QString(), QString(), Kind::Separator, 8);
    Coolbar2.AddButton(kBtnNTv2, QStringLiteral("NTv2"), Kind::DropDown, 72).enabled = false;
    Coolbar2.AddMenuItem(kBtnNTv2, QStringLiteral("btnNTv2erzeugen"), QStringLiteral("NTv2 Trafo erstellen"));
    Coolbar2.AddMenuItem(
        kBtnNTv2, QStringLiteral("btnNTv2Ziel"),
        QStringLiteral("NTv2 Trafo Zielsystem mit identischer Punktnummerreihenfolge einlesen"));
    Coolbar2.AddMenuItem(kBtnNTv2, QStringLiteral("btnNTv2ZielManuell"),
                         QStringLiteral("NTv2 Trafo Zielsystem beliebig überschreiben"));
    Coolbar2.AddMenuItem(kBtnNTv2, QStringLiteral("btnNTv2ZielManuellPkt"),
                         QStringLiteral("NTv2 Trafo Zielsystem beliebig löschen"));
    Coolbar2.AddMenuItem(kBtnNTv2, QStringLiteral("btnNTv2Export"), QStringLiteral("NTv2 Trafo GSA-Export"));
    Coolbar2.AddMenuItem(kBtnNTv2, QStringLiteral("btnNTv2Grenzen"),
                         QStringLiteral("NTv2 Geltungsbereiche Gitterdatei exportieren"));
    Coolbar2.AddButton(kBtnPlaceholder, QString(), Kind::Placeholder, 0);
    Coolbar2.AddButton(kBtnHilfe, QString(), Kind::Button, 32, QStringLiteral("Hilfe"));
    Coolbar2.AddButton(kBtnDBEnde, QStringLiteral("Ende"), Kind::Button, 64);
}

void FormLumetra::EntwurfsLayout() {
    // Option panel: the start-system, zone and transformation frames side by side, the buttons on the right.
    sevFrameOptionen.Move(kTabStripLeft, kOptionPanelTop, kTabStripWidth,
                          kTabStripTop - kOptionPanelTop - 40);

    frameSystem.SetCaption(QStringLiteral("Startsystem"));
    frameSystem.Move(0, 0, 3300, 2460);
    for (int i = 0; i < Startsys.Count(); ++i)
        Startsys[i].Move(120 + (i % 2) * 1560, 270 + (i / 2) * 270, 1500, 255);
    cmbStartsys.Move(120, 850, 1500, 315);
    cmbStartZone.Move(1680, 850, 1500, 315);
    lblNaeherungshoehe.SetCaption(QStringLiteral("Näherungshöhe:"));
    lblNaeherungshoehe.Move(120, 1260, 1400, 255);
    orthoNaeherungshoehe.Move(1560, 1230, 900, 300);
    orthoNaeherungshoehe.SetText(QStringLiteral("75"));
    orthoNaeherungshoehe.SetToolTip(QStringLiteral("Näherungshöhe bei Höhe 0.000m"));
    lblNaeherungshoeheEinheit.SetCaption(QStringLiteral("m"));
    lblNaeherungshoeheEinheit.Move(2520, 1260, 300, 255);
    frameAbbildung.SetCaption(QStringLiteral("Abbildung"));
    frameAbbildung.Move(120, 1620, 3060, 780);
    for (int i = 0; i < StartAbbildung.Count(); ++i)
        StartAbbildung[i].Move(120 + (i % 2) * 1500, 250 + (i / 2) * 250, 1440, 255);
    StartAbbildung.Select(0);

    frameZone.SetCaption(QStringLiteral("Umrechnung Zentralmeridian"));
    frameZone.Move(3360, 0, 2460, 2460);
    BtZoneStart.SetCaption(QStringLiteral("Zone-Start"));
    BtZoneStart.Move(120, 290, 1200, 255);
    BtZoneZiel.SetCaption(QStringLiteral("Zone-Ziel"));
    BtZoneZiel.Move(1330, 290, 1080, 255);
    zoneSeite.Add(BtZoneStart);
    zoneSeite.Add(BtZoneZiel);
    BtZoneStart.Select();
    zielZone.Move(120, 680, 1560, 315);
    cmdZoneAendern.SetCaption(QStringLiteral("ok"));
    cmdZoneAendern.SetToolTip(QStringLiteral("Zone ändern"));
    cmdZoneAendern.Move(1740, 665, 600, 345);
    chkZoneIndividuell.SetCaption(QStringLiteral("variable Zone"));
    chkZoneIndividuell.SetToolTip(QStringLiteral("Zone im Datensatz variabel anhalten"));
    chkZoneIndividuell.Move(120, 1130, 2220, 255);

    frameParaTrafo.SetCaption(QStringLiteral("Transformation"));
    frameParaTrafo.Move(5880, 0, 7500, 2460);
    frameAuswParaTrafo.SetCaption(QStringLiteral("Art"));
    frameAuswParaTrafo.Move(120, 230, 3180, 1140);
    for (int i = 0; i < AuswahlTrafoTyp.Count(); ++i)
        AuswahlTrafoTyp[i].Move(120 + (i / 3) * 1360, 260 + (i % 3) * 270, i < 3 ? 1340 : 1680, 255);
    AuswahlTrafoTyp.Select(0);
    frameGeoidModell.Move(120, 1410, 3180, 990);
    lblGeoidmodell.SetCaption(QStringLiteral("Auswahl Geoidmodell"));
    lblGeoidmodell.Move(120, 90, 2940, 255);
    cmbGeoidmodell.Move(120, 360, 2940, 315);
    cmbGeoidmodell.SetText(QStringLiteral("ohne"));
    chkUndulationMinus.SetCaption(QStringLiteral("Höhe = Höhe - Geoid"));
    chkUndulationMinus.SetToolTip(QStringLiteral("NUR für Trafo Höhe: Geoidundulation von Höhe abziehen"));
    chkUndulationMinus.Move(120, 700, 2940, 255);
    frameParaTrafoHinRueck.SetCaption(QStringLiteral("Parametersatz"));
    frameParaTrafoHinRueck.Move(3360, 230, 4020, 2170);
    ComboTrafoPara.Move(120, 280, 3780, 315);
    ComboTrafoPara.SetText(QStringLiteral("ohne"));
    lblTrafoParaStart.SetCaption(QStringLiteral("Startsystem"));
    lblTrafoParaStart.Move(120, 700, 1100, 255);
    txtTrafoParaStart.Move(1260, 670, 2640, 315);
    lblTrafoParaZiel.SetCaption(QStringLiteral("Zielsystem"));
    lblTrafoParaZiel.Move(120, 1080, 1100, 255);
    txtTrafoParaZiel.Move(1260, 1050, 2640, 315);
    for (TextBox* box : {&txtTrafoParaStart, &txtTrafoParaZiel}) {
        box->SetText(QStringLiteral("ohne"));
        box->SetLocked(true);
        box->SetBackColor(kColorButtonFace);
    }
    for (int i = 0; i < AuswahlTrafoRichtung.Count(); ++i)
        AuswahlTrafoRichtung[i].Move(120, 1510 + i * 280, 3780, 255);
    AuswahlTrafoRichtung.Select(0);

    cmdAuswahlImport.SetCaption(QStringLiteral("Import"));
    cmdAuswahlImport.SetToolTip(QStringLiteral("Datei importieren"));
    cmdAuswahlImport.Move(13440, 90, 1335, 600);
    cmdAuswahlExport.SetCaption(QStringLiteral("Export"));
    cmdAuswahlExport.SetToolTip(QStringLiteral("Datei exportieren"));
    cmdAuswahlExport.Move(13440, 780, 1335, 600);
    cmdTrafoStart.SetCaption(QStringLiteral("Start"));
    cmdTrafoStart.SetToolTip(QStringLiteral("Transformation starten"));
    cmdTrafoStart.Move(13440, 1470, 1335, 930);
    cmdTrafoStart.SetEnabled(false);

    sevTabStrip1.Move(kTabStripLeft, kTabStripTop, kTabStripWidth, kTabStripHeight);
    for (const QString& caption :
         {QStringLiteral("Koordinaten"), QStringLiteral("Koordinatensysteme"), QStringLiteral("7-Parameter"),
          QStringLiteral("NTv2 Gitterdatei"), QStringLiteral("Quasigeoidmodelle")})
        sevTabStrip1.AddTab(caption);
    for (Grid* grid : TabGrids()) {
        grid->Move(kGridLeftInTabStrip, kGridTopInTabStrip, kGridWidth, kGridHeight);
        grid->SetMultiSelect(grid != &GridKoordSys);
    }
    GridKooDb.SetGridCaption(QStringLiteral("Koordinaten"));
    GridKooDb.SetCaptionVisible(true);
    GridKooDb.SetCheckBoxes(true);
    GridKooDb.SetColumnsMovable(true);

    xpStatusBar1.Move(0, kDesignHeight - kStatusBarHeight, kDesignWidth, kStatusBarHeight);
    TimerAllg.SetEnabled(false);
    CommonDialog1.filter.clear();
}

void FormLumetra::HandlerVerbinden() {
    Coolbar2.onButtonClick = [this](const QString& key) {
        BefehlAusfuehren([this, key] { Coolbar2_ButtonAusfuehren(key); });
    };
    Coolbar2.onMenuClick = [this](const QString&, const QString& itemKey) {
        BefehlAusfuehren([this, itemKey] { Coolbar2_MenuAusfuehren(itemKey); });
    };
    cmdAuswahlImport.onClick = [this] {
        BefehlAusfuehren([this] { Coolbar2_ButtonAusfuehren(kBtnDbOeffnen); });
    };
    Startsys.onChange = [this](int index, bool selected) {
        if (selected) Startsys_EllipsoidSetzen(*systemSteuerung_, static_cast<std::int16_t>(index));
    };
    TimerAllg.onTick = [this] { TimerAllg_Timer(); };
    sevTabStrip1.onTabChange = [this] { sevTabStrip1_TabGewechselt(); };
}

bool FormLumetra::BefehlAusfuehren(const std::function<void()>& befehl) {
    if (busy_) return false;
    busy_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{busy_};
    befehl();
    return true;
}

// --- start-up ---

void FormLumetra::Form_Load() {
    Services& services = CurrentServices();
    Schritt([] { PruefeDezimaltrennzeichen(); });
    Schritt([&] { services.SetWaitCursor(false); });
    Schritt([&] { SetCaption(ProgrammCaption(caption_, AktuelleVersion())); });
    Schritt([&] {
        Coolbar2.SetButtonEnabled(kBtnGoogleMap, true);
        Coolbar2.SetButtonEnabled(kBtnNTv2, true);
    });
    Schritt([&] {
        TempVerzeichnis = FixedTempFolder();
        if (!DirExists(TempVerzeichnis)) QDir().mkpath(TempVerzeichnis);
    });
    Schritt([&] { db::DeleteUnheldFiles(TempVerzeichnis, QStringLiteral("tmp_dao_vermalto")); });
    Schritt([&] {
        DatenVerzeichnis = NormalizeVBoxPath(parameter_.programmVerzeichnis) + kDatenOrdnerName + u'/';
    });
    Schritt([&] {
        FormVisible(parameterControls_, false);
        EnableFrameControls(frameParaTrafoHinRueck, false);
        EnableFrameControls(frameAuswParaTrafo, false);
    });
    Schritt([&] { KoordSystemTabelleAufbauen(*systemSteuerung_); });
    Schritt([&] {
        ladungen_[0] = KatalogEinrichten(trafoSysListe_, Katalog::SiebenParameter, DatenVerzeichnis);
    });
    Schritt([&] { ladungen_[1] = KatalogEinrichten(ntv2SysListe_, Katalog::NTv2, DatenVerzeichnis); });
    Schritt(
        [&] { ladungen_[2] = KatalogEinrichten(geoidmodellListe_, Katalog::Geoidmodell, DatenVerzeichnis); });
    Schritt([&] {
        for (const QString& eintrag : vermalto::GeoidmodellListe(geoidmodellListe_))
            cmbGeoidmodell.AddItem(eintrag);
    });
    Schritt([] { GeoidAuswahlZuruecksetzen(); });
    Schritt([&] {
        for (const QString& eintrag : TrafoParaListe(trafoSysListe_))
            ComboTrafoPara.AddItem(eintrag);
    });
    Schritt([] { PunktDatenbankErzeugen(); });
    Schritt([&] {
        GridKooDb.SuspendRedraw(true);
        GridKooDb.ClearGrid();
        GridKooDb.SuspendRedraw(false);
        GridKooDb.RefreshGrid();
    });
    Schritt([&] {
        for (int panel = 1; panel <= xpStatusBar1.PanelCount(); ++panel)
            xpStatusBar1.SetPanelText(panel, QString());
        xpStatusBar1.SetPanelText(QStringLiteral("1"), QStringLiteral("Status  "));
        xpStatusBar1.SetHeight(kStatusBarHeight);
    });
    Schritt([&] { CommonDialog1.filterIndex = 2; });
    Schritt([&] { sevTabStrip1.SelectTab(1); });
    Schritt([&] {
        kommandozeile_ = parameter_.kommandozeile;
        kommandozeile_.remove(u'"');
        if (!kommandozeile_.isEmpty()) TimerAllg.SetEnabled(true);
    });
}

// --- window ---

void FormLumetra::Form_Resize(const FensterGroesse& groesse) {
    const bool is64Bit = [] {
        try {
            return GetWindowsVersionText().contains(QStringLiteral("64-bit"));
        } catch (const std::exception&) {
            return false;
        }
    }();
    const WindowLayout layout = ComputeWindowLayout(groesse.outerWidth, groesse.outerHeight, is64Bit);
    sevFrameOptionen.Move(sevFrameOptionen.Left(), layout.optionPanelTop, sevFrameOptionen.Width(),
                          sevFrameOptionen.Height());
    sevTabStrip1.Move(layout.tabStripLeft, layout.tabStripTop, layout.tabStripWidth, layout.tabStripHeight);
    for (Grid* grid : TabGrids()) {
        grid->Move(grid->Left(), grid->Top(), layout.gridWidth, layout.gridHeight);
        grid->RefreshGrid();
    }
    if (groesse.minimized) return;
    // The toolbar and the status bar are docked at the top and the bottom edge.
    Coolbar2.SetWidth(groesse.clientWidth);
    xpStatusBar1.Move(0, groesse.clientHeight - xpStatusBar1.Height(), groesse.clientWidth,
                      xpStatusBar1.Height());
    Coolbar2.SetButtonWidth(
        kBtnPlaceholder,
        PlaceholderWidth(groesse.clientWidth, Coolbar2.ButtonWidth(kBtnDBEnde),
                         Coolbar2.ButtonWidth(kBtnHilfe), Coolbar2.ButtonLeft(kBtnPlaceholder)));
}

void FormLumetra::Form_QueryUnload() {
    ProgrammBeenden();
}

void FormLumetra::sevTabStrip1_TabGewechselt() {
    // Ending the catalogue editing on a tab change follows with the catalogue editing.
}

// --- commands ---

void FormLumetra::Coolbar2_ButtonAusfuehren(const QString& key) {
    if (key == kBtnDBEnde) {
        DateiEnde();
        return;
    }
    // The import, export, map, column-view and help commands follow with their own parts of the program.
    GemeinsamerAbschluss();
}

void FormLumetra::Coolbar2_MenuAusfuehren(const QString&) {
    // The column views and the NTv2 tools follow with their own parts of the program.
}

void FormLumetra::GemeinsamerAbschluss() {
    if (GridKooDb.RowCount() == 0) return;
    // The rest of the common tail follows with the import and the runs.
}

void FormLumetra::TimerAllg_Timer() {
    if (busy_) {
        // A command runs: the import waits for its end, the timer ticks again after its interval.
        TimerAllg.SetEnabled(true);
        return;
    }
    Schritt([&] { TimerAllg.SetEnabled(false); });
    Schritt([&] { CommonDialog1.fileName = kommandozeile_; });
    Schritt([&] { BefehlAusfuehren([this] { Coolbar2_ButtonAusfuehren(kBtnDbOeffnen); }); });
}

void FormLumetra::DateiEnde() {
    // A catalogue that was not read completely at start-up is not written back from the grid.
    if (Ladung(Katalog::NTv2).dateienSchreiben)
        KatalogSpeichern(ntv2SysListe_, KatalogBasisname(Katalog::NTv2), DatenVerzeichnis);
    GridKooDb.Unbind();
    DAO_CloseAll(true);
    // The temporary databases of this run (the NTv2 cache under construction and the matching database of
    // the special import modes join the point database with their parts of the program).
    for (const QString& pfad : {PunktDatenbankPfad}) {
        if (pfad.isEmpty() || !FileExists(pfad)) continue;
        try {
            db::DeleteDatabaseFile(pfad);
        } catch (const std::exception&) {
        }
    }
    ProgrammBeenden();
}

// --- shut-down ---

void FormLumetra::ProgrammBeenden() {
    // Work files of these names are removed from the program folder only: a file of the user's in the
    // folder the program was started from is never touched.
    for (const QString& name : kArbeitsdateien) {
        const QString pfad = parameter_.programmVerzeichnis + u'/' + name;
        if (FileExists(pfad)) QFile::remove(pfad);
    }
    DezimaltrennerZuruecksetzen();
    if (entlaedt_) return;
    entlaedt_ = true;
    UnloadFormStatus();
    if (onUnloadWindows) onUnloadWindows();
    entlaedt_ = false;
    GridKooDb.Unbind();
    DAO_CloseAll(true);
    parameter_.prozessEnde(1);
}

}  // namespace vermalto
