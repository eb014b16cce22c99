/*
 * Opens a map in the browser for the current point-grid row and marks the row's shown coordinates
 * that differ from the read ones. KarteAnzeigen picks the latitude and longitude columns from
 * whichever system text box says ETRS89 and builds the address with MapAddress.
 * GridKooDb_RundungsdifferenzMarkieren colours the sYe, sXe and sZe cells through MarkPair.
 */
#include "mainwindow/maplink.h"

#include "base/errors.h"
#include "base/numtext.h"
#include "base/services.h"

#include <QByteArray>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <exception>

namespace vermalto {

namespace {

const QString kEtrs89 = QStringLiteral("ETRS89");
// The failure number of a program that cannot be found.
constexpr int kFileNotFound = 53;

// QUrl::toPercentEncoding yields ASCII bytes, so reading them as Latin-1 keeps them unchanged.
QString Encoded(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// The leading number of a cell text; one that cannot be read as a double counts as 0, as no number does.
double LeadingNumber(QStringView text) {
    try {
        return Val(text);
    } catch (const std::exception&) {
        return 0;
    }
}

void MarkPair(GridRowDisplay& row, const QString& shownKey, const QString& readKey) {
    QString shown = row.CellText(shownKey);
    QString read = row.CellText(readKey);
    // Both texts are cut from the right to the shorter length before comparing. For example, shown
    // "5.30" and read "105.30" compare "5.30" with "5.30", difference 0.
    const qsizetype length = std::min(shown.size(), read.size());
    shown = shown.right(length);
    read = read.right(length);
    const double difference = std::fabs(LeadingNumber(shown) - LeadingNumber(read));
    // Only a difference strictly above the threshold marks the cell. Otherwise the plain colours
    // and an empty tooltip are set, so the cell's look follows only this comparison.
    if (difference > kRoundingThreshold) {
        row.SetBackColor(shownKey, kMarkerBackColor);
        row.SetForeColor(shownKey, kMarkerForeColor);
        row.SetToolTip(shownKey, QStringLiteral("Rundungsdifferenz > ") + NumText(kRoundingThreshold) +
                                     QStringLiteral("m"));
    } else {
        row.SetBackColor(shownKey, kPlainBackColor);
        row.SetForeColor(shownKey, kPlainForeColor);
        row.SetToolTip(shownKey, QString());
    }
}

}  // namespace

QString MapAddress(const QString& latitude, const QString& longitude) {
    const QString lat = Encoded(latitude);
    const QString lon = Encoded(longitude);
    // The encoded coordinates appear twice: as the marker's query parameters and again after the
    // zoom in the fragment.
    return kMapBaseAddress + QStringLiteral("mlat=") + lat + QStringLiteral("&mlon=") + lon +
           QStringLiteral("#map=") + NumText(kMapZoom) + u'/' + lat + u'/' + lon;
}

void KarteAnzeigen(MainWindowControls& controls, SharedState& state) {
    const bool pressed = controls.Coolbar2.ButtonPressed(kBtnGoogleMap);
    const TextBox& start = controls.txtTrafoParaStart;
    const TextBox& target = controls.txtTrafoParaZiel;
    // The map opens only while the toolbar button is pressed and neither system text box is shown
    // light red.
    if (!pressed || start.BackColor() == kColorLightRed || target.BackColor() == kColorLightRed) return;

    QString latitudeKey = QStringLiteral("BgDez");
    QString longitudeKey = QStringLiteral("LgDez");
    // Start ETRS89 uses the start columns and target ETRS89 the target columns. With neither, a
    // GRS1980 start ellipsoid still uses the start columns; anything else shows the message and
    // stops.
    if (start.Text() == kEtrs89) {
        // The start position.
    } else if (target.Text() == kEtrs89) {
        latitudeKey = QStringLiteral("BgDezZiel");
        longitudeKey = QStringLiteral("LgDezZiel");
    } else if (state.StartEllipsoid != u"GRS1980") {
        CurrentServices().MsgBox(
            QStringLiteral("Das Lagesystem im Textfenster 'Start'- oder 'Zielsystem' muss im System ETRS89 "
                           "vorliegen! Bitte wählen Sie die dazu passende Transformation aus!   "),
            vbInformation | vbOKOnly, QStringLiteral("Marker in OpenStreet"));
        return;
    }

    const Grid& grid = controls.GridKooDb;
    const int row = grid.CurrentRow();
    const QString address = MapAddress(grid.CellText(row, latitudeKey), grid.CellText(row, longitudeKey));
    if (!CurrentServices().OpenUrl(address))
        throw Error::Engine(kFileNotFound,
                            QStringLiteral("Die Karte kann im Browser nicht geöffnet werden: ") + address);
}

void GridKooDb_KarteAnzeigen(MainWindowControls& controls, SharedState& state) {
    // A failure of the map command goes through Attempt, and DoEvents then gives the window system
    // a turn either way.
    Attempt([&] { KarteAnzeigen(controls, state); });
    CurrentServices().DoEvents();
}

void GridKooDb_RundungsdifferenzMarkieren(GridRowDisplay& row) {
    MarkPair(row, QStringLiteral("sYe"), QStringLiteral("sYori"));
    MarkPair(row, QStringLiteral("sXe"), QStringLiteral("sXori"));
    MarkPair(row, QStringLiteral("sZe"), QStringLiteral("sZori"));
}

}  // namespace vermalto
