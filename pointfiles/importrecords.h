#pragma once
// The record branches of the import: one cleaned line of projected, geocentric or geographic coordinates
// becomes the start-side fields of one record of table "Daten", with the point converted into every other
// start-side representation and its zone determined.

#include "base/codec.h"
#include "base/numtext.h"
#include "foundation/maincontrols.h"
#include "foundation/pointdb.h"
#include "foundation/sharedstate.h"
#include "geodesy/projection.h"
#include "pointfiles/importclean.h"

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace vermalto {

// The 0-based number of a field of table "Daten"; -1 for a name that is none.
constexpr int DatenFieldNumber(std::u16string_view name) {
    for (size_t i = 0; i < kDatenFields.size(); ++i) {
        const QStringView field = kDatenFields[i].name;
        bool same = static_cast<size_t>(field.size()) == name.size();
        for (size_t c = 0; same && c < name.size(); ++c)
            same = field[static_cast<qsizetype>(c)].unicode() == name[c];
        if (same) return static_cast<int>(i);
    }
    return -1;
}

namespace daten {
inline constexpr int kPunkt = DatenFieldNumber(u"Punkt");
inline constexpr int kC = DatenFieldNumber(u"C");
inline constexpr int kSYe = DatenFieldNumber(u"sYe");
inline constexpr int kSXe = DatenFieldNumber(u"sXe");
inline constexpr int kSZe = DatenFieldNumber(u"sZe");
inline constexpr int kSXz = DatenFieldNumber(u"sXz");
inline constexpr int kSYz = DatenFieldNumber(u"sYz");
inline constexpr int kSZz = DatenFieldNumber(u"sZz");
inline constexpr int kSBg = DatenFieldNumber(u"sBg");
inline constexpr int kSLg = DatenFieldNumber(u"sLg");
inline constexpr int kBgDez = DatenFieldNumber(u"BgDez");
inline constexpr int kLgDez = DatenFieldNumber(u"LgDez");
inline constexpr int kBgDezSek = DatenFieldNumber(u"BgDezSek");
inline constexpr int kLgDezSek = DatenFieldNumber(u"LgDezSek");
inline constexpr int kSHg = DatenFieldNumber(u"sHg");
inline constexpr int kRadBg = DatenFieldNumber(u"radBg");
inline constexpr int kRadLg = DatenFieldNumber(u"radLg");
inline constexpr int kGeoidundulation = DatenFieldNumber(u"Geoidundulation");
inline constexpr int kZone = DatenFieldNumber(u"Zone");
inline constexpr int kEllipsKO = DatenFieldNumber(u"EllipsKO");
inline constexpr int kSYori = DatenFieldNumber(u"sYori");
inline constexpr int kSXori = DatenFieldNumber(u"sXori");
inline constexpr int kSZori = DatenFieldNumber(u"sZori");
inline constexpr int kId = DatenFieldNumber(u"id");
inline constexpr int kZeile = DatenFieldNumber(u"Zeile");
static_assert(kPunkt == 0 && kZeile == 39 && kId == 38 && kSYori == 35, "the field order of \"Daten\"");
}  // namespace daten

// One record being built: the texts of the fields written so far as UTF-8 bytes (a field not written holds
// no value), and the latitude and longitude in radians that the branch computed, for the completion. The
// buffers are reused from record to record.
class ImportRecord {
  public:
    static constexpr int kFieldCount = static_cast<int>(kDatenFields.size());
    static_assert(kFieldCount <= 64);

    // Every field back to no value.
    void Clear() {
        written_ = 0;
        latitude = longitude = 0;
    }
    void Set(int field, std::string_view utf8) {
        std::string& bytes = bytes_[static_cast<size_t>(field)];
        if (bytes.size() < utf8.size()) bytes.resize(utf8.size());
        if (!utf8.empty()) std::memcpy(bytes.data(), utf8.data(), utf8.size());
        Mark(field, utf8.size());
    }
    void Set(int field, QStringView text) { Mark(field, ToUtf8(text, bytes_[static_cast<size_t>(field)])); }
    void Set(int field, const NumberText& text) { Set(field, text.text()); }
    bool HasValue(int field) const { return (written_ >> field) & 1; }
    // The field's text; the empty text for a field without value.
    std::string_view Utf8(int field) const {
        return HasValue(field) ? std::string_view(bytes_[static_cast<size_t>(field)].data(),
                                                  sizes_[static_cast<size_t>(field)])
                               : std::string_view();
    }
    QString Text(int field) const {
        const std::string_view utf8 = Utf8(field);
        return FromUtf8Text(QByteArrayView(utf8.data(), static_cast<qsizetype>(utf8.size())));
    }
    // The fields that hold a value, one bit per field number.
    std::uint64_t Written() const { return written_; }

    double latitude = 0;   // radians
    double longitude = 0;  // radians

  private:
    void Mark(int field, std::size_t size) {
        sizes_[static_cast<size_t>(field)] = size;
        written_ |= std::uint64_t{1} << field;
    }

    std::array<std::string, kDatenFields.size()> bytes_;
    std::array<std::size_t, kDatenFields.size()> sizes_{};
    std::uint64_t written_ = 0;
};

// The marker the geographic branch stores instead of an angle text without minutes and seconds (a bare
// number read as degrees): degree sign, apostrophe, two double quotes, "-Eingabeformat?".
inline const QString kEingabeformat = QStringLiteral("°'\"\"-Eingabeformat?");
// Whether an angle text holds the marker's reason: a degree sign, an apostrophe and a double quote in a row.
bool IsMarkedAngle(QStringView angleText);

// Degrees, minutes and seconds separated by single blanks ("52 37 00.0"), as the geographic branch rebuilds
// them into an angle text: degrees as written, "°", minutes "00", "'", seconds "00.000000", a double quote;
// a missing part leaves its place empty, so a bare number gives a marked angle text.
QString RebuiltAngle(QStringView field);

// A latitude or longitude field as the geographic branch reads it: its hemisphere letters removed ("N";
// "E" and "O", case-sensitive), trimmed.
QString LatitudeText(QStringView field);
QString LongitudeText(QStringView field);

// One line handed to a branch.
struct ImportLine {
    QStringView cleaned;  // the cleaned line (EingabeZeile)
    QStringView raw;      // the line as read from the file
    const TabFields& fields;
    int filterIndex = 0;
};

enum class BranchResult {
    Complete,    // the record is filled; the completion follows
    StopReading  // reading ends here; the begun record is not stored
};

// The three branches of one import run. They read the start system's constants in state.EllipsoidDatenA
// (prepared by the run) and the approximate height in controls.orthoNaeherungshoehe, write
// EllipsoidDatenA.Zone and EllipsKO, and show their own messages through the services.
class RecordBranches {
  public:
    RecordBranches(MainWindowControls& controls, SharedState& state, const MeridianCoefficients& coefficients)
        : controls_(controls), state_(state), k_(coefficients) {}

    // Projected: P C easting northing height. Asks for the Meridiankennziffer at the first six-digit
    // GRS1980 easting of the run (state.StartMKZ); an answer that is no whole number throws Error.
    BranchResult Projected(const ImportLine& line, ImportRecord& record);
    // Geocentric: P C X Y Z.
    BranchResult Geocentric(const ImportLine& line, ImportRecord& record);
    // Geographic: P C latitude longitude height in the notation state.GeoEingabeFormat; the Varnel format
    // reads time, latitude and longitude instead.
    BranchResult Geographic(const ImportLine& line, ImportRecord& record);

    // A line read again after the import (an edited record) takes the approximate height the import read,
    // not the box's text of now.
    void UseApproximateHeight(double height) { approximateHeight_ = height; }

  private:
    std::int32_t ProjectedZone(double& easting, bool& messageShown);
    void AskForMeridiankennziffer();
    double ApproximateHeight() const;
    void FormatFailure(QStringView line, const QString& layout);
    // Writes the zone and false easting of EllipsoidDatenA; their texts change only with the zone.
    void SetZoneFields(ImportRecord& record);
    // The angle text of RadInGrad for a field.
    void SetAngle(ImportRecord& record, int field, double radians);
    static BranchResult NoZone(QStringView punkt);

    MainWindowControls& controls_;
    SharedState& state_;
    const MeridianCoefficients& k_;
    std::int32_t zoneOfTexts_ = 0;
    double falseEastingOfTexts_ = 0;
    NumberText zoneText_;  // empty until first made: a number's text never is
    NumberText falseEastingText_;
    std::string angle_;  // an angle text being written, reused
    std::optional<double> approximateHeight_;
    // Varnel: the previous point number and the counter of its repeats.
    QString previousPunkt_;
    QString repeatCounter_;
};

}  // namespace vermalto
