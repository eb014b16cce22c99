#pragma once
// Small NTv2 grid files (".gsa") written by the tests: an overview header and sub-grids whose node shifts
// follow a simple formula exactly representable in single precision, so expected values can be computed
// by hand.

#include "base/numtext.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace vermalto::testing {

struct GsaSubGrid {
    QString name = QStringLiteral("SUB");
    QString parent = QStringLiteral("NONE");
    double sLat = 0, nLat = 0, eLong = 0, wLong = 0, latInc = 1, longInc = 1;
    int countOverride = -1;  // GS_COUNT as written; -1: the true node count
    int nodesOverride = -1;  // node lines written; -1: the true node count
    double offset = 0;       // added to both shifts, to tell sub-grids apart

    int Columns() const { return AxisNodes(eLong, wLong, longInc); }
    int Rows() const { return AxisNodes(sLat, nLat, latInc); }
    // The shifts of the node in row r (from the south) and column c (from the east), in seconds of arc.
    double LatShift(int r, int c) const { return offset + 0.5 * r + 0.25 * c + 0.0625 * r * c; }
    double LonShift(int r, int c) const { return offset - 0.75 * c + 0.125 * r - 0.03125 * r * c; }

  private:
    // The nodes from one bound to the other. An increment that is not positive (a damaged grid) has no node
    // count of its own: its axis is written with one node.
    static int AxisNodes(double from, double to, double increment) {
        if (!(increment > 0)) return 1;
        return static_cast<int>((to - from) / increment + 0.5) + 1;
    }
};

inline QString GsaNumber(double value) {
    return FormatFixed(value, 6);
}

// The lines of a grid file; `numFile` < 0 writes the number of sub-grids.
inline QStringList GsaLines(const std::vector<GsaSubGrid>& grids, int numFile = -1) {
    QStringList lines{
        QStringLiteral("NUM_OREC   11"),
        QStringLiteral("NUM_SREC   11"),
        QStringLiteral("NUM_FILE    %1").arg(numFile < 0 ? static_cast<int>(grids.size()) : numFile),
        QStringLiteral("GS_TYPE  SECONDS "),
        QStringLiteral("VERSION  NTv2.0  "),
        QStringLiteral("SYSTEM_F DHDN90  "),
        QStringLiteral("SYSTEM_T ETRS89  "),
        QStringLiteral("MAJOR_F      6377397.155"),
        QStringLiteral("MINOR_F      6356078.963"),
        QStringLiteral("MAJOR_T      6378137.000"),
        QStringLiteral("MINOR_T      6356752.314"),
    };
    for (const GsaSubGrid& g : grids) {
        const int count = g.Columns() * g.Rows();
        lines << QStringLiteral("SUB_NAME %1").arg(g.name, -8)
              << QStringLiteral("PARENT   %1").arg(g.parent, -8) << QStringLiteral("CREATED  06-11-09")
              << QStringLiteral("UPDATED  06-11-09") << QStringLiteral("S_LAT      %1").arg(GsaNumber(g.sLat))
              << QStringLiteral("N_LAT      %1").arg(GsaNumber(g.nLat))
              << QStringLiteral("E_LONG     %1").arg(GsaNumber(g.eLong))
              << QStringLiteral("W_LONG     %1").arg(GsaNumber(g.wLong))
              << QStringLiteral("LAT_INC    %1").arg(GsaNumber(g.latInc))
              << QStringLiteral("LONG_INC   %1").arg(GsaNumber(g.longInc))
              << QStringLiteral("GS_COUNT %1").arg(g.countOverride < 0 ? count : g.countOverride);
        const int nodes = g.nodesOverride < 0 ? count : g.nodesOverride;
        for (int k = 0; k < nodes; ++k) {
            const int r = k / g.Columns();
            const int c = k % g.Columns();
            lines << QStringLiteral("  %1   %2   0.010000000   0.010000000")
                         .arg(GsaNumber(g.LatShift(r, c)), GsaNumber(g.LonShift(r, c)));
        }
    }
    lines << QStringLiteral("END              ");
    return lines;
}

inline QByteArray GsaBytes(const QStringList& lines, const QString& lineEnd = QStringLiteral("\r\n")) {
    return (lines.join(lineEnd) + lineEnd).toLatin1();
}

}  // namespace vermalto::testing
