#pragma once
// The import run as the import road leaves things before it: a point database from start-up in a temporary
// folder, the coordinate-system table, the start system looked up, the start-data choice, a chosen file with
// its working copy and the open dialog's filter index. Records are read back by id, with "<null>" for a
// field that holds no value. PROJ's cct serves as the independent reference for the geodetic numbers.

#include "base/services.h"
#include "foundation/maincontrols.h"
#include "foundation/pointdb.h"
#include "foundation/sharedstate.h"
#include "geodesy/angles.h"
#include "geodesy/systemlookup.h"
#include "platform/db/database.h"
#include "pointfiles/importclean.h"
#include "pointfiles/importfilechoice.h"
#include "pointfiles/importrun.h"
#include "tests/support/storedrecords.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace vermalto::testing::importrun {

// The start-data dialog's kinds.
inline constexpr int kProjected = 0;
inline constexpr int kGeocentric = 1;
inline constexpr int kGeographic = 2;
// The start-system options: ETRS89 (GRS1980), GK42/83 (Krassowski), RD83 (Bessel), WGS1984.
inline constexpr int kEtrs89 = 0;
inline constexpr int kKrassowski = 1;
inline constexpr int kBessel = 2;
inline constexpr int kWgs1984 = 3;

using vermalto::testing::StoredRecord;

class ImportRun : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        state.TempVerzeichnis = folder.path() + u'/';
        state.DatenVerzeichnis = folder.path() + QStringLiteral("/daten/");
        ASSERT_TRUE(QDir().mkpath(state.DatenVerzeichnis));
        state.MainWindowCaption = QStringLiteral("Vermalto 2.0(9)");
        PunktDatenbankErzeugen(state);
        BuildCoordinateSystemTable(c);
        c.orthoNaeherungshoehe.SetText(QStringLiteral("75"));
        StartSystem(kEtrs89);
        Kind(kProjected);
    }
    void TearDown() override {
        state.PunktRecordset.Close();
        c.GridKooDb.Unbind();
        state.PunktDatenbank.Close();
    }

    // The start system as the import road sets it after the start-data dialog.
    void StartSystem(int index) {
        c.Startsys.Select(index);
        StartEllipsoidSetzen(c, state, static_cast<std::int16_t>(index));
    }
    void Kind(int kind, int notation = 0) {
        static const std::array<QString, 3> texts = {
            QStringLiteral("verebnet"), QStringLiteral("geozentrisch"), QStringLiteral("geographisch")};
        state.StartKoordArt = kind;
        state.StartKoordArtText = texts.at(static_cast<size_t>(kind));
        state.GeoEingabeFormat = notation;
    }

    // Writes the working copy and imports it; the user's path is `userPath` when given, else the copy's.
    void Import(int filterIndex, const QByteArray& bytes, const QString& userPath = {}) {
        const QString copy = folder.filePath(QStringLiteral("arbeitskopie.tmp"));
        QFile file(copy);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        state.ImportDateiGewaehlt = true;
        state.ImportDatei = userPath.isEmpty() ? copy : userPath;
        state.ImportArbeitsDatei = copy;
        c.CommonDialog1.filterIndex = filterIndex;
        DatenEinlesen(c, state);
    }

    // Writes the user's file and imports it through the working copy that the file choice makes of it.
    void ImportThroughWorkingCopy(int filterIndex, const QByteArray& bytes) {
        const QString path = folder.filePath(QStringLiteral("punkte.txt"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        RemoveImportWorkingCopy(state);
        state.ImportArbeitsDatei = ImportWorkingCopy(path, state.TempVerzeichnis);
        ASSERT_FALSE(state.ImportArbeitsDatei.isEmpty());
        state.ImportDateiGewaehlt = true;
        state.ImportDatei = path;
        c.CommonDialog1.filterIndex = filterIndex;
        DatenEinlesen(c, state);
    }

    // Every record in id order; a field without value reads "<null>".
    std::vector<StoredRecord> Records() { return testing::StoredRecords(state.PunktDatenbankPfad); }

    QStringList Messages() const { return services.MessageTexts(); }

    QTemporaryDir folder;
    ScriptedServices services;
    ServicesScope scope{services};
    MainWindowControls c;
    SharedState state;
};

// A point number as stored: right-aligned in 20 characters.
inline QString Aligned(const QString& punkt) {
    return AlignedPointNumber(punkt);
}

// Degrees of a stored radian text, converted as the program converts.
inline double Degrees(const QString& radians) {
    return radians.toDouble() * 180 / kPi;
}

// PROJ's cct over one line of input per point; the first three numbers of each output line.
inline std::vector<std::array<double, 3>> Cct(const QStringList& operation, const QStringList& inputLines) {
    QProcess cct;
    cct.start(QStringLiteral("cct"), QStringList{QStringLiteral("-d"), QStringLiteral("10")} + operation);
    EXPECT_TRUE(cct.waitForStarted()) << "cct is needed as the oracle";
    cct.write(inputLines.join(u'\n').toUtf8() + '\n');
    cct.closeWriteChannel();
    cct.waitForFinished();
    std::vector<std::array<double, 3>> result;
    for (const QByteArray& line : cct.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> items = line.simplified().split(' ');
        if (items.size() >= 3 && !line.startsWith('#'))
            result.push_back({items[0].toDouble(), items[1].toDouble(), items[2].toDouble()});
    }
    EXPECT_EQ(result.size(), static_cast<size_t>(inputLines.size())) << operation.join(u' ').toStdString();
    return result;
}

}  // namespace vermalto::testing::importrun
