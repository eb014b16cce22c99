#include "pointfiles/limeshipwriters.h"

#include "base/errors.h"
#include "base/numtext.h"
#include "base/services.h"
#include "base/text.h"
#include "foundation/busy.h"
#include "platform/db/database.h"
#include "pointfiles/exportwriters.h"

#include <QStringList>

#include <exception>
#include <optional>

namespace vermalto {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kProgressText = QStringLiteral(" Zeilen exportiert...");
constexpr int kFileAccessError = 75;

const QString kLgoGrid = QStringLiteral("Eingabe LGO ETRS89");
const QString kLgoGeodetic = QStringLiteral("Eingabe LGO Geodetic");
const QString kWplStart = QStringLiteral("Eingabe Mikrokopter aus Startsystem");
const QString kWplTarget = QStringLiteral("Eingabe Mikrokopter aus Zielsystem");

QString FailureText(const std::exception& failure) {
    if (const auto* error = dynamic_cast<const Error*>(&failure)) return error->description();
    return QString::fromUtf8(failure.what());
}

// The shared cursor on table "Daten" for one writer, closed at its end, also on the failure path. The
// records are visited in stored order, each once; only the fields the writer names are read, by a pass that
// reads nothing else.
class RecordWalk {
  public:
    explicit RecordWalk(SharedState& state) : state_(state) {
        state_.PunktRecordset = state_.PunktDatenbank.OpenTable(QStringLiteral("Daten"));
        count_ = Records().RecordCount();
    }
    ~RecordWalk() {
        try {
            state_.PunktRecordset.Close();
        } catch (const std::exception&) {
        }
    }
    RecordWalk(const RecordWalk&) = delete;
    RecordWalk& operator=(const RecordWalk&) = delete;

    db::Recordset& Records() { return state_.PunktRecordset; }
    int Count() const { return count_; }
    // The fields Text reads, by name; before ForEach.
    void Read(const QStringList& fields) {
        scan_ = state_.PunktDatenbank.ScanTable(QStringLiteral("Daten"), fields);
    }
    // The text of the field at this place of the list given to Read; a field without value gives "".
    QString Text(int place) {
        QString text;
        scan_.AppendText(place, text);
        return text;
    }

    // Runs visit(k) for k = 1 to Count() with record k current.
    template <typename Visit>
    void ForEach(Visit&& visit) {
        for (int k = 1; k <= count_ && scan_.Next(); ++k)
            visit(k);
    }

  private:
    SharedState& state_;
    int count_ = 0;
    db::TableScan scan_;
};

// One output file of a writer that writes several: a file that cannot be created or written is dropped
// (its target stays as it was) and its failure kept, while the others go on.
class OutputFile {
  public:
    OutputFile(const QString& path, bool named) : path_(path), named_(named) {
        Guard([&] { file_.emplace(path); });
    }
    void Write(QStringView text) {
        if (file_) Guard([&] { file_->Write(text); });
    }
    void Commit() {
        if (file_) Guard([&] { file_->Commit(); });
        file_.reset();
    }
    // The failure, or "" when none; the file is named unless it is the export file itself.
    QString Failure() const {
        if (failure_.isEmpty() || !named_) return failure_;
        return u'"' + path_ + QStringLiteral("\": ") + failure_;
    }

  private:
    template <typename Step>
    void Guard(Step&& step) {
        try {
            step();
        } catch (const std::exception& failure) {
            failure_ = FailureText(failure);
            file_.reset();
        }
    }

    QString path_;
    bool named_;
    std::optional<ExportTextFile> file_;
    QString failure_;
};

void ThrowFailures(std::initializer_list<const OutputFile*> files) {
    QStringList failures;
    for (const OutputFile* file : files) {
        if (!file->Failure().isEmpty()) failures << file->Failure();
    }
    if (!failures.isEmpty()) throw Error::Engine(kFileAccessError, failures.join(QStringLiteral("; ")));
}

// --- Varnel ---

// The companion file of the Varnel csv file: its trailing ".csv" (any letter case) replaced by the
// extension, or the extension appended when it has none, so that it never names the csv file itself.
QString CompanionPath(const QString& csvPath, const QString& extension) {
    const QString base =
        csvPath.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive) ? csvPath.chopped(4) : csvPath;
    return base + extension;
}

// The point name as the point and line files show it: DD.MM.YYYY hh:mm:ss becomes DDMMYY.hhmmss.
QString ShortName(QStringView punkt) {
    QString name = TrimBlanks(punkt).toString();
    name.remove(u'.');
    name.remove(u':');
    name.replace(u' ', u'.');
    return name.left(4) + name.mid(6);
}

// The track flag of a record: field 15 of its imported line; "1" marks a point of the vessel's track.
QString TrackFlag(const QString& zeile) {
    return GetField(zeile, 15, u";");
}

}  // namespace

void VarnelExport(MainWindowControls&, SharedState& state) {
    OutputFile csv(state.ExportDatei, false);
    OutputFile points(CompanionPath(state.ExportDatei, QStringLiteral(".pkt")), true);
    OutputFile lines(CompanionPath(state.ExportDatei, QStringLiteral(".lne")), true);
    {
        RecordWalk walk(state);
        walk.Read({QStringLiteral("Punkt"), QStringLiteral("Zeile"), QStringLiteral("sYeZiel"),
                   QStringLiteral("sXeZiel")});
        const int punktField = 0;
        const int zeileField = 1;
        const int eastingField = 2;
        const int northingField = 3;
        FixedColumnRecord pointLine;
        FixedColumnRecord lineLine;
        QString csvLine;
        QString previousFlag;
        QString previousName;
        // One walk feeds all three files; each file still sees every record in stored order.
        walk.ForEach([&](int k) {
            const QString zeile = walk.Text(zeileField);
            const QString easting = walk.Text(eastingField);
            const QString northing = walk.Text(northingField);

            if (k == 1) csv.Write(state.KalkschiffKopfzeile + QStringLiteral(";Y(RD83);X(RD83)") + kCrLf);
            csvLine = zeile;
            csvLine += QStringLiteral("; ;");
            csvLine += QString(easting).replace(u'.', u',');
            csvLine += u';';
            csvLine += QString(northing).replace(u'.', u',');
            csvLine += kCrLf;
            csv.Write(csvLine);

            const QString flag = TrackFlag(zeile);
            const QString name = ShortName(walk.Text(punktField));
            if (flag == u"1") {
                pointLine.Place(1, name.right(15));
                pointLine.Place(17, u"1");
                pointLine.Place(19, QString(easting).replace(u',', u'.'));
                pointLine.Place(32, QString(northing).replace(u',', u'.'));
                points.Write(pointLine.End());
            }
            const bool joined = flag == u"1" && previousFlag == u"1";
            previousFlag = flag;
            if (joined) {
                lineLine.Place(1, QStringLiteral("1 ( ") + previousName.right(15));
                lineLine.Place(21, name.right(15));
                lineLine.Place(37, u")");
                lines.Write(lineLine.End());
            }
            previousName = name;
        });
    }
    csv.Commit();
    points.Commit();
    lines.Commit();
    ThrowFailures({&csv, &points, &lines});
}

void LgoAsc(MainWindowControls&, SharedState& state) {
    const bool grid = state.ExportVorlage == kLgoGrid;
    const bool geodetic = state.ExportVorlage == kLgoGeodetic;
    ExportTextFile file(state.ExportDatei);
    {
        RecordWalk walk(state);
        QStringList names;
        for (const int number : ExportFieldNumbers(state.ExportSpaltenNr))
            names << walk.Records().FieldName(number - 1);
        walk.Read(names);
        const int fieldCount = static_cast<int>(names.size());
        QString line;
        FixedColumnRecord record;
        walk.ForEach([&](int k) {
            if (k == 1 && grid)
                file.Write(
                    QStringLiteral("@%Unit:                m\r\n"
                                   "@%Coordinate type:     Grid\r\n"
                                   "@%Reference ellipsoid: WGS 1984\r\n"
                                   "@%Projection set:      UTM 33\r\n"));
            if (k == 1 && geodetic)
                file.Write(
                    QStringLiteral("@%Unit:                m\r\n"
                                   "@%Coordinate type:     Geodetic\r\n"
                                   "@%Reference ellipsoid: WGS 1984\r\n"));
            ZeigeFortschritt(state.progress, k, 0, walk.Count(), true, kProgressText);
            line.truncate(0);
            for (int i = 0; i < fieldCount; ++i) {
                if (i > 0) line += u' ';
                line += TrimBlanks(walk.Text(i));
            }
            if ((!grid && !geodetic) || TrimBlanks(line).isEmpty()) return;
            const QString f1 = GetField(line, 1, u" ");
            const QString f2 = GetField(line, 2, u" ");
            const QString f3 = GetField(line, 3, u" ");
            const QString f4 = GetField(line, 4, u" ");
            record.Place(1, QStringLiteral("@#") + f1);
            if (grid) {
                // The easting without its zone digit.
                record.Place(23, f2.mid(1));
                record.Place(37, f3);
                record.Place(60, f4);
                record.Place(77, u"33");
            } else {
                const auto plain = [](QString angle) {
                    return angle.replace(u'°', u' ').replace(u'\'', u' ').replace(u'"', u' ');
                };
                record.Place(20, plain(f2));
                record.Place(36, u"N");
                record.Place(39, plain(f3));
                record.Place(55, u"E");
                record.Place(60, f4);
                record.Place(77, u"22");
            }
            file.Write(record.End());
        });
    }
    file.Commit();
}

void MikrokopterWpl(MainWindowControls&, SharedState& state) {
    const QString answer =
        CurrentServices().InputBox(QStringLiteral("Flughöhe über Grund (HGT): "),
                                   QStringLiteral("Eingabe Flughöhe"), QStringLiteral("80"));
    double height = 0;
    Attempt([&] { height = Val(answer); });
    const QString altitude = NumText(height);

    const bool fromStart = state.ExportVorlage == kWplStart;
    const bool fromTarget = state.ExportVorlage == kWplTarget;
    ExportTextFile file(state.ExportDatei);
    {
        RecordWalk walk(state);
        walk.Read({fromTarget ? QStringLiteral("BgDezZiel") : QStringLiteral("BgDez"),
                   fromTarget ? QStringLiteral("LgDezZiel") : QStringLiteral("LgDez")});
        const int latitudeField = 0;
        const int longitudeField = 1;
        // A coordinate line, or nothing when the stored text is no number.
        const auto coordinate = [&](const QString& key, int field) -> QString {
            try {
                return key + NumText(Round(CDbl(walk.Text(field)), 7)) + kCrLf;
            } catch (const std::exception&) {
                return {};
            }
        };
        QString section;
        walk.ForEach([&](int k) {
            ZeigeFortschritt(state.progress, k, 0, walk.Count(), true, kProgressText);
            if (k == 1)
                file.Write(QStringLiteral("[General]\r\nFileVersion=3\r\nNumberOfWaypoints=") +
                           NumText(walk.Count()) + kCrLf);
            section = QStringLiteral("[Point") + NumText(k) + u']' + kCrLf;
            if (fromStart || fromTarget) {
                section += coordinate(QStringLiteral("Latitude="), latitudeField);
                section += coordinate(QStringLiteral("Longitude="), longitudeField);
            }
            section += QStringLiteral("Radius=5\r\nAltitude=") + altitude +
                       QStringLiteral(
                           "\r\nClimbRate=10\r\nDelayTime=1\r\nWP_Event_Channel_Value=1\r\nHeading=124\r\n"
                           "Speed=20\r\nCAM-Nick=-1\r\nType=1\r\nPrefix=P\r\n");
            file.Write(section);
        });
    }
    file.Commit();
}

}  // namespace vermalto
