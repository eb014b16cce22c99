#pragma once
// The point grid's map link and rounding marker.
//
// The map link shows the current point of GridKooDb on a public web map in the browser while the toolbar's
// map toggle "btnGoogleMap" is pressed: on every row activation, and once when the toggle is pressed. It
// needs ETRS89 positions (decimal degrees as stored in the grid's cells) and opens the address through the
// services, never through a shell.
//
// The rounding marker colours, on every row the grid draws, each start easting, northing or height that
// differs by more than 1.9 mm from the value the import read from a projected point file.

#include "foundation/maincontrols.h"
#include "foundation/sharedstate.h"
#include "platform/grid/grid.h"

#include <QString>

#include <cstdint>

namespace vermalto {

// The web map; its start page centres on the fragment's position and sets a marker at the query's.
inline const QString kMapBaseAddress = QStringLiteral("https://www.openstreetmap.org/?");
inline constexpr int kMapZoom = 15;

// The map address of a position given as the texts of two grid cells, used as stored and percent-encoded:
// base + "mlat=" lat + "&mlon=" lon + "#map=15/" lat + "/" lon.
QString MapAddress(const QString& latitude, const QString& longitude);

// The map link for the point grid's current row. Does nothing unless the map toggle is pressed and neither
// system box (txtTrafoParaStart, txtTrafoParaZiel) has the mismatch colour &HC0C0FF. Takes the start
// position (BgDez, LgDez) when the start box reads "ETRS89", else the target position (BgDezZiel, LgDezZiel)
// when the target box does, else the start position when the start data lie on GRS1980; otherwise shows
// the information "Das Lagesystem ... muss im System ETRS89 vorliegen! ..." titled "Marker in OpenStreet"
// and opens nothing. Throws Error when the browser cannot be started (the toolbar reports it).
void KarteAnzeigen(MainWindowControls& controls, SharedState& state);

// Handler of GridKooDb's row activation: the map link (a browser that cannot be started is passed over
// silently), then one turn for the window system.
void GridKooDb_KarteAnzeigen(MainWindowControls& controls, SharedState& state);

// The marker threshold in metres and the marker's colours.
inline constexpr double kRoundingThreshold = 0.0019;
inline constexpr std::uint32_t kMarkerBackColor = 0xFF;      // red
inline constexpr std::uint32_t kMarkerForeColor = 0xFFFFFF;  // white
inline constexpr std::uint32_t kPlainBackColor = 0xFFFFFF;
inline constexpr std::uint32_t kPlainForeColor = 0;

// Handler of GridKooDb's row display: for the pairs (sYe, sYori), (sXe, sXori), (sZe, sZori) the two texts
// are compared on the length of the shorter (the longer keeps its rightmost characters, so a zone digit on
// one side only is ignored), by their leading numbers (none counts as 0). A difference above 0.0019 marks
// the first cell red on white with the tooltip "Rundungsdifferenz > 0.0019m"; otherwise the cell is black
// on white without tooltip. Reads only the six cells of the row.
void GridKooDb_RundungsdifferenzMarkieren(GridRowDisplay& row);

}  // namespace vermalto
