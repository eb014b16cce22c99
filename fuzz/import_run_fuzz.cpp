// The whole import run over a point file from arbitrary bytes, in every format, kind and notation: the first
// byte picks the filter index (1 to 8), the second the start system, the kind of coordinates and the
// notation, the third the answer to the Meridiankennziffer prompt (odd: the file's first line is the
// answer and is no part of the file). The run imports into one point database of the process and either
// ends or reports its failure with a message; it never rewrites the file it reads, stores no more records
// than the file has lines, and leaves the point database open.

#include "base/services.h"
#include "foundation/maincontrols.h"
#include "foundation/pointdb.h"
#include "foundation/sharedstate.h"
#include "fuzzfiles.h"
#include "geodesy/systemlookup.h"
#include "platform/db/database.h"
#include "pointfiles/importrun.h"

#include <QDir>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using namespace vermalto;

// The point database and the main window's controls, made once as at start-up.
struct Program {
    Program() {
        const QString root = QString::fromStdString(folder.File(""));
        state.TempVerzeichnis = root;
        state.DatenVerzeichnis = root + QStringLiteral("daten/");
        if (!QDir().mkpath(state.DatenVerzeichnis)) std::abort();
        state.MainWindowCaption = QStringLiteral("Vermalto");
        PunktDatenbankErzeugen(state);
        BuildCoordinateSystemTable(controls);
        controls.orthoNaeherungshoehe.SetText(QStringLiteral("75"));
    }

    fuzz::ScratchFolder folder;
    MainWindowControls controls;
    SharedState state;
};

std::int64_t CountLines(std::string_view bytes) {
    std::int64_t lines = 0;
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')))
            ++lines;
    return lines + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Program program;
    if (size < 3) return 0;
    MainWindowControls& c = program.controls;
    SharedState& state = program.state;
    ScriptedServices services;  // every message box takes its first button
    const ServicesScope scope(services);

    const int filterIndex = 1 + data[0] % 8;
    const int system = data[1] % 4;
    const int kind = (data[1] / 4) % 3;
    const int notation = (data[1] / 12) % 4;
    std::string_view file(reinterpret_cast<const char*>(data + 3), size - 3);
    if ((data[2] & 1) != 0) {
        const size_t end = file.find('\n');
        const std::string_view answer = file.substr(0, end);
        services.QueueInputAnswer(QString::fromLatin1(answer.data(), static_cast<qsizetype>(answer.size())));
        file = end == std::string_view::npos ? std::string_view() : file.substr(end + 1);
    }

    c.Startsys.Select(system);
    StartEllipsoidSetzen(c, state, static_cast<std::int16_t>(system));
    state.StartKoordArt = kind;
    state.GeoEingabeFormat = notation;
    const std::string copy = program.folder.File("arbeitskopie.tmp");
    fuzz::WriteFile(copy, file);
    state.ImportDateiGewaehlt = true;
    state.ImportDatei = QStringLiteral("D:\\Fahrten\\x_2021-06-14_08.15.30_Track3.ORVE");
    state.ImportArbeitsDatei = QString::fromStdString(copy);
    c.CommonDialog1.filterIndex = filterIndex;

    DatenEinlesen(c, state);

    if (fuzz::ReadFile(copy) != file) std::abort();
    if (!state.PunktDatenbank.IsOpen()) std::abort();
    db::Recordset count = state.PunktDatenbank.OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM Daten"));
    if (static_cast<std::int64_t>(count.Field(0).toDouble()) > CountLines(file)) std::abort();
    count.Close();
    state.PunktRecordset.Close();
    c.GridKooDb.Unbind();
    return 0;
}
