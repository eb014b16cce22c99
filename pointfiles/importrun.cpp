/*
 * Reads the working copy of the chosen point file into table "Daten", one appended record per
 * accepted line, and binds the point grid to the table. DatenEinlesen builds one ImportRun, whose
 * Run calls Guards, Prepare, ReadLines and Finish in that order; any std::exception thrown on the
 * way is caught and passed to Fail, which restores the window step by step. Prepare empties the
 * table and opens the file. ReadLines decodes each line through a byte table, cleans it with the
 * LineCleaner and fills an ImportRecord through RecordBranches according to the start coordinate
 * kind. It then completes the record and appends it. Database, recordset, progress and line
 * counters are shared with the rest of the program through SharedState.
 */
#include "pointfiles/importrun.h"

#include "base/codec.h"
#include "base/errors.h"
#include "base/files.h"
#include "base/numtext.h"
#include "base/services.h"
#include "base/text.h"
#include "foundation/busy.h"
#include "foundation/dao.h"
#include "geodesy/projection.h"
#include "pointfiles/importclean.h"
#include "pointfiles/importcompletion.h"
#include "pointfiles/importrecords.h"
#include "pointfiles/pointgrid.h"
#include "runs/heights/geoidtool.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <exception>
#include <memory>

namespace vermalto {

namespace {

const QString kTitle = QStringLiteral("Vermalto");
const QString kDaten = QStringLiteral("Daten");
const QString kProgressText = QStringLiteral(" Zeilen eingelesen...");
constexpr std::int32_t kMaximumLines = 2'000'000;
constexpr QChar kLineFeed = u'\n';

// Windows-1252 bytes to text through a table of all 256 bytes, filled once from the program's codec.
class AnsiDecoder {
  public:
    // A byte whose place lies beyond the decoded text (FromAnsi giving fewer than 256 characters)
    // maps to '?', so every byte always has an entry.
    AnsiDecoder() {
        QByteArray bytes(256, '\0');
        for (int b = 0; b < 256; ++b)
            bytes[b] = static_cast<char>(b);
        const QString text = FromAnsi(bytes);
        for (int b = 0; b < 256; ++b)
            table_[static_cast<size_t>(b)] = b < text.size() ? text[b].unicode() : u'?';
    }
    // Decodes into `out`, reusing its buffer when it has one of its own.
    void Decode(QByteArrayView bytes, QString& out) const {
        // One UTF-16 unit per byte: the output always has exactly the byte count as its length,
        // and writing through data() detaches a shared buffer first.
        out.resize(bytes.size());
        char16_t* target = reinterpret_cast<char16_t*>(out.data());
        for (qsizetype i = 0; i < bytes.size(); ++i)
            target[i] = table_[static_cast<unsigned char>(bytes[i])];
    }

  private:
    std::array<char16_t, 256> table_{};
};

// An Error gives its own description; any other exception's what() is read as UTF-8.
QString Description(const std::exception& failure) {
    if (const auto* error = dynamic_cast<const Error*>(&failure)) return error->description();
    return QString::fromUtf8(failure.what());
}

// One run of the import over the working copy of the chosen file.
class ImportRun {
  public:
    // Members are built in declaration order, so k_ exists before branches_ receives it; its
    // coefficients are only set later, in PrepareStartSystem.
    ImportRun(MainWindowControls& controls, SharedState& state)
        : c_(controls), s_(state), cleaner_(state.ImportDatei), branches_(controls, state, k_) {}

    // Guards runs inside the try as well, so its messages and the work after it share the one
    // failure path.
    void Run() {
        try {
            if (!Guards()) return;
            Prepare();
            ReadLines();
            Finish();
        } catch (const std::exception& failure) {
            Fail(failure);
        }
    }

  private:
    bool Guards();
    void Prepare();
    void PrepareStartSystem();
    void OpenPointTable();
    void ReadLines();
    bool ReadLine(QString& line);
    void Compact();
    void Progress();
    BranchResult Branch(int filterIndex);
    void Store();
    void Finish();
    void Fail(const std::exception& failure);
    void RememberChoices();

    MainWindowControls& c_;
    SharedState& s_;
    MeridianCoefficients k_{};
    LineCleaner cleaner_;
    RecordBranches branches_;
    AnsiDecoder decoder_;
    QFile file_;
    std::unique_ptr<ChunkedLineReader> lines_;
    bool firstLine_ = true;
    std::int32_t lineCounter_ = 0;
    QString raw_;
    // The line being read, cleaned in place (the failure message shows it).
    QString eingabeZeile_;
    TabFields fields_;
    ImportRecord record_;
    // The records go to table "Daten" through this, every field named once.
    db::TableAppend append_;
};

bool ImportRun::Guards() {
    // No chosen file ends the run silently; each later guard shows a critical message first.
    if (!s_.ImportDateiGewaehlt) return false;
    if (s_.ImportDatei.isEmpty() || s_.ImportArbeitsDatei.isEmpty()) {
        CurrentServices().MsgBox(QStringLiteral("Datei fehlt! Abbruch!"), vbCritical, kTitle);
        return false;
    }
    if (s_.EllipsoidDatenA.A == 0) {
        CurrentServices().MsgBox(QStringLiteral("Systemparameter fehlen! Abbruch1!"), vbCritical, kTitle);
        return false;
    }
    // Without it the engine would only say that some file was not found.
    if (s_.PunktDatenbankPfad.isEmpty() || !QFileInfo(s_.PunktDatenbankPfad).isFile()) {
        // The path is inserted with a leading space only when it is known, so an empty path leaves
        // no double blank.
        const QString path = s_.PunktDatenbankPfad.isEmpty() ? QString() : u' ' + s_.PunktDatenbankPfad;
        CurrentServices().MsgBox(
            QStringLiteral("Die Punktdatenbank") + path + QStringLiteral(" fehlt im temporären Ordner ") +
                s_.TempVerzeichnis +
                QStringLiteral(": Sie konnte beim Programmstart nicht angelegt werden oder "
                               "wurde seither gelöscht. Bitte starten Sie Vermalto neu. "
                               "Abbruch!"),
            vbCritical, kTitle);
        return false;
    }
    return true;
}

void ImportRun::PrepareStartSystem() {
    EllipsoidDaten& a = s_.EllipsoidDatenA;
    // Derives the semi-minor axis b = (1 - f)·a and the first eccentricity e = sqrt((a² - b²)/a²);
    // with a = 6,378,137 and f = 1/298.257223563 this gives b ≈ 6,356,752.314 and e ≈ 0.0818192.
    a.B = (1 - a.F) * a.A;
    a.E = std::sqrt((a.A * a.A - a.B * a.B) / (a.A * a.A));
    // A value of M that reads as 0 becomes 1, so the coefficients and later steps never see a zero
    // there.
    if (Val(NumText(a.M)) == 0) a.M = 1;
    k_ = MeridianbogenKoeffizienten(a.A, a.E);
}

// Used by Prepare and again after Compact, which needs the database closed while the file is
// compacted.
void ImportRun::OpenPointTable() {
    s_.PunktDatenbank = db::Database::Open(s_.PunktDatenbankPfad);
    s_.PunktRecordset = s_.PunktDatenbank.OpenTable(kDaten);
    append_ = AppendToDaten(s_.PunktDatenbank);
}

void ImportRun::Prepare() {
    Services& services = CurrentServices();
    StatusBar& bar = c_.xpStatusBar1;
    services.SetWaitCursor(true);
    bar.SetPanelText(9, QString());
    FormVisible(c_, false);
    services.DoEvents();

    s_.FehlerZeilen = 0;
    s_.StartMKZ = 0;
    PrepareStartSystem();

    const int count = CountFileLines(s_.ImportArbeitsDatei, 0);
    // An empty or uncountable file still gives a progress maximum of 1, never 0.
    s_.ZeilenAnzahl = count > 0 ? count : 1;
    if (s_.ZeilenAnzahl > kMaximumLines) {
        services.MsgBox(QStringLiteral("Es werden nur maximal 2 Millionen Punkte eingelesen!   "),
                        vbInformation, kTitle);
        s_.ZeilenAnzahl = kMaximumLines;
    }
    services.DoEvents();

    bar.SetPanelText(6, QStringLiteral("Datenbank löschen   "));
    services.DoEvents();
    // The current handles are closed and reopened from PunktDatenbankPfad before the DELETE
    // empties the table.
    s_.PunktRecordset.Close();
    s_.PunktDatenbank.Close();
    OpenPointTable();
    s_.PunktDatenbank.Execute(QStringLiteral("DELETE FROM Daten"));

    s_.progress.LoadFormStatus();
    bar.SetPanelText(6, QStringLiteral("Datenbank erzeugen   "));
    services.DoEvents();

    // Redraw stays suspended until Finish or Fail resumes it.
    c_.GridKooDb.SuspendRedraw(true);
    c_.GridKooDb.ClearGrid(false);

    file_.setFileName(s_.ImportArbeitsDatei);
    // Error 53 is thrown into Run's catch, so Fail restores the window.
    if (!file_.open(QIODevice::ReadOnly))
        throw Error::Engine(53, QStringLiteral("Datei nicht gefunden: ") + s_.ImportArbeitsDatei);
    lines_ = std::make_unique<ChunkedLineReader>(file_);
}

bool ImportRun::ReadLine(QString& line) {
    QByteArrayView bytes;
    if (!lines_->Next(bytes)) return false;
    decoder_.Decode(bytes, line);
    // A file saved as UTF-8 keeps neither its byte-order mark nor its two-byte degree sign.
    if (firstLine_) {
        firstLine_ = false;
        // The byte-order mark is looked for only at the start of the first line.
        if (line.startsWith(kUtf8Mark)) line.remove(0, kUtf8Mark.size());
    }
    // The multi-character replacement runs only when the sequence's first character occurs, which
    // spares most lines the search.
    if (line.contains(kUtf8Degree.front())) line.replace(kUtf8Degree, QStringLiteral("°"));
    return true;
}

void ImportRun::Progress() {
    ZeigeFortschritt(s_.progress, lineCounter_, 0, s_.ZeilenAnzahl, true, kProgressText);
    // The status text and DoEvents come every 1000 lines, for example at 1000, 2000 and 3000; the
    // progress bar is updated on every call.
    if (lineCounter_ % 1000 == 0) {
        c_.xpStatusBar1.SetPanelText(
            6, QStringLiteral("Zeile: ") + NumText(lineCounter_) + QStringLiteral(" eingelesen   "));
        CurrentServices().DoEvents();
    }
}

// The emptied table is compacted once, before the first record, so that the file gives back the room of the
// deleted records.
void ImportRun::Compact() {
    Services& services = CurrentServices();
    StatusBar& bar = c_.xpStatusBar1;
    // The emptied table must be in the file before it is compacted; closing would commit without a report.
    s_.PunktDatenbank.Flush();
    s_.PunktRecordset.Close();
    s_.PunktRecordset = db::Recordset();
    services.DoEvents();
    bar.SetPanelText(6, QStringLiteral("MDB-Komprimierung...  "));
    ZeigeFortschritt(s_.progress, lineCounter_, 0, s_.ZeilenAnzahl, true, kProgressText);
    services.DoEvents();
    s_.PunktDatenbank.Close();
    s_.PunktDatenbank = db::Database();
    services.DoEvents();
    // The import goes on with the file as it is when it cannot be compacted: no message for that.
    DAO_CompactDB(s_.PunktDatenbankPfad, CompactionFailure::Silent);
    services.DoEvents();
    OpenPointTable();
    bar.SetPanelText(6, QString());
    ZeigeFortschritt(s_.progress, lineCounter_, 0, s_.ZeilenAnzahl, true, kProgressText);
    services.DoEvents();
}

BranchResult ImportRun::Branch(int filterIndex) {
    fields_.Split(eingabeZeile_);
    const ImportLine line{eingabeZeile_, raw_, fields_, filterIndex};
    // 0 is projected, 1 geocentric and 2 geographic input; any other kind leaves the cleared
    // record as it is and reports Complete, so it is still completed and stored.
    switch (s_.StartKoordArt) {
        case 0:
            return branches_.Projected(line, record_);
        case 1:
            return branches_.Geocentric(line, record_);
        case 2:
            return branches_.Geographic(line, record_);
        default:
            return BranchResult::Complete;
    }
}

void ImportRun::ReadLines() {
    while (ReadLine(raw_)) {
        // The format is read for every line, as the dialog holds it.
        const int filterIndex = c_.CommonDialog1.filterIndex;
        // Only on the first pass, before any line is counted; the header is kept in
        // KalkschiffKopfzeile, which the Varnel export writes back as its first line.
        if (filterIndex == kFormatVarnel && lineCounter_ == 0) {
            s_.KalkschiffKopfzeile = raw_;
            if (!IsVarnelHeader(raw_))
                CurrentServices().MsgBox(NumText(lineCounter_) + QStringLiteral(".Zeile: ") + kLineFeed +
                                             kLineFeed + MessageQuote(raw_) + kLineFeed + kLineFeed +
                                             QStringLiteral("Bitte Daten prüfen!"),
                                         vbInformation, s_.MainWindowCaption);
            // The first line of a Varnel file is never imported.
            if (!ReadLine(raw_)) break;
        }
        ++lineCounter_;
        eingabeZeile_ = raw_;
        if (lineCounter_ > kMaximumLines) {
            CurrentServices().MsgBox(
                QStringLiteral("Maximale Datenbankgröße mit 2 Millionen Punkten erreicht!   ") + kLineFeed +
                    QStringLiteral("Abbruch Einlesen!   "),
                vbExclamation, kTitle);
            break;
        }
        // Compaction happens once, at the first line, even if that line turns out blank.
        if (lineCounter_ == 1) Compact();
        if (TrimBlanks(eingabeZeile_).isEmpty()) {
            ++s_.FehlerZeilen;
            continue;
        }
        // The marker line switches the cleaner for the lines after it and is itself counted as
        // skipped.
        if (eingabeZeile_.contains(QStringLiteral("custom_coords"))) {
            cleaner_.SetCustomCoordinates();
            ++s_.FehlerZeilen;
            continue;
        }
        Progress();
        MergeAngleSigns(eingabeZeile_);
        const LineVerdict verdict = cleaner_.Clean(filterIndex, eingabeZeile_);
        if (verdict == LineVerdict::Faulty) ++s_.FehlerZeilen;
        // Only a Record verdict goes on; any other verdict skips the line, and only a Faulty one
        // is counted.
        if (verdict != LineVerdict::Record) continue;

        record_.Clear();
        // StopReading ends the loop before the current record is completed or stored.
        if (Branch(filterIndex) == BranchResult::StopReading) break;
        CompleteRecord(c_, s_.EllipsoidDatenA, lineCounter_, record_);
        Store();
    }
}

void ImportRun::Store() {
    // Visits the set bits of the written-field mask from the lowest up; fields &= fields - 1
    // clears the lowest bit, so mask 0b1010 writes field 1 and then field 3.
    for (std::uint64_t fields = record_.Written(); fields != 0; fields &= fields - 1) {
        const int field = std::countr_zero(fields);
        append_.SetText(field, record_.Utf8(field));
    }
    append_.SetInteger(daten::kId, lineCounter_);
    append_.Append();
}

// What the records were read with, for an edit of one of them later.
void ImportRun::RememberChoices() {
    LoadedImport& import = s_.PunktImport;
    import.loaded = true;
    import.start = s_.EllipsoidDatenA;
    import.kind = s_.StartKoordArt;
    import.kindText = s_.StartKoordArtText;
    import.notation = s_.GeoEingabeFormat;
    import.filterIndex = c_.CommonDialog1.filterIndex;
    import.meridiankennziffer = s_.StartMKZ;
    import.etrs89 = c_.Startsys.Value(0);
    import.approximateHeight = Val(c_.orthoNaeherungshoehe.Text());
    import.geoidReady = s_.GeoidBereit;
    import.geoidApp = s_.GeoidApp;
    import.geoidName = s_.GeoidName;
    import.geoidModelFile = s_.GeoidModellDatei;
}

void ImportRun::Finish() {
    // The reader is released before its file is closed.
    lines_.reset();
    file_.close();
    RememberChoices();
    // Undulations are assigned only when a geoid model is ready.
    if (s_.GeoidBereit) AssignUndulations(s_);
    // The records are the import's only once they are in the file: a commit that fails here (a full disk)
    // is the import's failure, and the grid is then bound to what the table holds.
    s_.PunktDatenbank.Flush();

    Grid& grid = c_.GridKooDb;
    BindPointGrid(c_, s_);
    // Row 1 becomes the current row.
    grid.SetCurrentRow(1);
    grid.SuspendRedraw(false);
    grid.RefreshGrid();

    StatusSchliessen(c_, s_.progress);
    FormVisible(c_, true);
    s_.PunktRecordset.Close();
    s_.PunktRecordset = db::Recordset();
    CurrentServices().SetWaitCursor(false);
    c_.xpStatusBar1.SetPanelText(6, QString());
    if (s_.FehlerZeilen > 0)
        CurrentServices().MsgBox(NumText(s_.FehlerZeilen) +
                                     QStringLiteral(" Zeilen mit fehlerhaften Koordinaten überlesen!   ") +
                                     kLineFeed + QStringLiteral("Bitte prüfen Sie Ihre Daten!   "),
                                 vbInformation, s_.MainWindowCaption);
}

// Every step on its own, so that one failing step does not keep the others from restoring the window.
void ImportRun::Fail(const std::exception& failure) {
    // The choices are remembered first, so a partial import can still be edited with what its
    // records were read with.
    Attempt([&] { RememberChoices(); });
    Attempt([&] {
        CurrentServices().MsgBox(QStringLiteral("Fehler: ") + Description(failure) +
                                     QStringLiteral(" Bitte prüfen Sie Ihre Daten!") + kLineFeed +
                                     MessageQuote(eingabeZeile_) + kLineFeed + QStringLiteral("Abbruch!"),
                                 vbCritical, kTitle);
    });
    Attempt([&] {
        StatusSchliessen(c_, s_.progress);
        FormVisible(c_, true);
    });
    // The grid is bound unsorted to whatever the table holds after the failure.
    Attempt([&] { BindPointGridUnsorted(c_, s_); });
    Attempt([&] {
        c_.GridKooDb.SuspendRedraw(false);
        c_.GridKooDb.RefreshGrid();
    });
    Attempt([&] {
        s_.PunktRecordset.Close();
        s_.PunktRecordset = db::Recordset();
    });
    Attempt([&] { CurrentServices().SetWaitCursor(false); });
    Attempt([&] { c_.xpStatusBar1.SetPanelText(6, QString()); });
    Attempt([&] {
        lines_.reset();
        file_.close();
    });
}

}  // namespace

void DatenEinlesen(MainWindowControls& controls, SharedState& state) {
    // The temporary ImportRun lives only for this call; Run handles every std::exception itself.
    ImportRun(controls, state).Run();
}

}  // namespace vermalto
