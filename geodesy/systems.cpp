/*
 * Builds the coordinate-system table once, as text rows whose numeric cells come from NumText
 * applied to doubles, and provides the column list, the start-ellipsoid names, the derivation of a
 * record's constants and two fixed name mappings. Each accessor keeps its array or list in a
 * function-local static that is built on the first call and returned by reference, so every caller
 * shares that one instance. The B cell is computed from A and the already rounded flattening, not
 * read from a source.
 */
#include "geodesy/systems.h"

#include "base/numtext.h"

#include <cmath>

namespace vermalto {

namespace {

// The shown flattening text comes in separately from the number, because three rows show it as "1
// / inverse" while the F cell holds the decimal value.
KoordSystem Row(const char* system, const char* ellipsoid, double a, const QString& shownFlattening,
                double flattening, double m, const QString& remark = {}) {
    // B uses the flattening after its 15-decimal rounding, so the B and F cells of a row are
    // consistent with each other.
    const double b = Round((1 - flattening) * a, 15);
    return {QString::fromUtf8(system), QString::fromUtf8(ellipsoid), NumText(a), NumText(b),
            shownFlattening,           NumText(flattening),          NumText(m), remark};
}

// Flattening from the inverse flattening, rounded to 15 decimals as the table holds it.
double FromInverse(double inverse) {
    return Round(1 / inverse, 15);
}

}  // namespace

const std::array<CoordinateSystemColumn, 8>& CoordinateSystemColumns() {
    // Cells are added by position, so this order must stay the field order that
    // CoordinateSystemRowText joins; lookups then read the cells by these keys.
    static const std::array<CoordinateSystemColumn, 8> columns{{
        {QStringLiteral("Systemname"), 1200},
        {QStringLiteral("Ellipsoidname"), 1200},
        {QStringLiteral("A"), 1200},
        {QStringLiteral("B"), 1200},
        {QStringLiteral("sF"), 1200},
        {QStringLiteral("F"), 1200},
        {QStringLiteral("M"), 1200},
        {QStringLiteral("Bemerkung"), 1500},
    }};
    return columns;
}

const std::array<KoordSystem, 4>& CoordinateSystemTable() {
    // The WGS1984 row takes its flattening as a decimal rather than through FromInverse, so its sF
    // cell shows that decimal text and not "1 / inverse".
    static const std::array<KoordSystem, 4> table{{
        Row("ETRS89", "GRS1980", 6378137, QStringLiteral("1 / 298.25722210088"), FromInverse(298.25722210088),
            0.9996),
        Row("GK42/83", "Krassowski", 6378245, QStringLiteral("1 / 298.3"), FromInverse(298.3), 1),
        Row("RD40/83", "Bessel", 6377397.15507605, QStringLiteral("1 / 299.152812853405"),
            FromInverse(299.152812853405), 1, QStringLiteral("RD40/83 = PD83")),
        Row("WGS1984", "WGS1984", 6378137, NumText(0.00335281066474), 0.00335281066474, 0.9996),
    }};
    return table;
}

QString CoordinateSystemRowText(const KoordSystem& row) {
    QStringList cells{row.Systemname, row.Ellipsoidname, row.A, row.B, row.sF, row.F, row.M};
    // Only the Bessel row has a remark, so it alone gives eight cells; the other three rows give
    // seven.
    if (!row.Bemerkung.isEmpty()) cells << row.Bemerkung;
    return cells.join(u'\t');
}

const QStringList& StartEllipsoidNames() {
    static const QStringList names{QStringLiteral("GRS1980"), QStringLiteral("Krassowski"),
                                   QStringLiteral("Bessel"), QStringLiteral("WGS1984")};
    return names;
}

void DeriveEllipsoidConstants(EllipsoidDaten& record) {
    // B must be set before E, which uses it; E² reduces to 1 − (1 − F)², so F = 0 gives B = A and
    // E = 0.
    record.B = (1 - record.F) * record.A;
    record.E = std::sqrt((record.A * record.A - record.B * record.B) / (record.A * record.A));
    // The comparison is exact: only a stored 0 is replaced, and a tiny nonzero M stays.
    if (record.M == 0) record.M = 1;
}

QString SystemInEllipsoid(QStringView systemName) {
    if (systemName == u"ETRS89") return QStringLiteral("GRS1980");
    if (systemName == u"WGS1984") return QStringLiteral("WGS1984");
    if (systemName == u"GK42/83") return QStringLiteral("Krassowski");
    if (systemName == u"RD83") return QStringLiteral("Bessel");
    return {};
}

QString MeridianInZonenIndex(QStringView meridian, QStringView ellipsoidName) {
    // The two Gauss-Krüger ellipsoids and any unknown name return before any meridian text is
    // compared.
    if (ellipsoidName != u"GRS1980" && ellipsoidName != u"WGS1984") return {};
    if (meridian == u"3") return QStringLiteral("1");
    if (meridian == u"9") return QStringLiteral("2");
    if (meridian == u"15") return QStringLiteral("3");
    if (meridian == u"21") return QStringLiteral("4");
    return {};
}

}  // namespace vermalto
