#include "pointfiles/importclean.h"

#include "base/numtext.h"
#include "base/text.h"

#include <algorithm>
#include <utility>

namespace vermalto {

namespace {

constexpr QChar kTab = u'\t';

// ReplaceAll, skipped when there is nothing to replace: most lines need none of the replacements.
void ReplaceAllIn(QString& line, QStringView find, QStringView replacement) {
    if (line.contains(find)) line = ReplaceAll(line, find, replacement);
}

// One pass from left to right without overlap.
void ReplaceOnceIn(QString& line, const QString& find, const QString& replacement) {
    if (line.contains(find)) line.replace(find, replacement);
}

// Leading and trailing blanks removed (tabs stay).
void TrimIn(QString& line) {
    const QStringView trimmed = TrimBlanks(line);
    if (trimmed.size() != line.size()) line = trimmed.toString();
}

}  // namespace

void TabFields::Split(QStringView line) {
    fields_.clear();
    qsizetype start = 0;
    for (;;) {
        const qsizetype tab = line.indexOf(kTab, start);
        const QStringView field = tab < 0 ? line.sliced(start) : line.sliced(start, tab - start);
        fields_.push_back(TrimBlanks(field));
        if (tab < 0) return;
        start = tab + 1;
    }
}

void MergeAngleSigns(QString& line) {
    if (!line.contains(u'°') && !line.contains(u'\'')) return;
    ReplaceOnceIn(line, QStringLiteral("° "), QStringLiteral("°"));
    ReplaceOnceIn(line, QStringLiteral("' "), QStringLiteral("'"));
    ReplaceOnceIn(line, QStringLiteral("'' "), QStringLiteral("\""));
}

bool IsVarnelHeader(QStringView rawLine) {
    QString first = GetField(rawLine, 1, u";");
    first.remove(u'"');
    return TrimBlanks(first) == u"Zeit";
}

QString LastPathComponent(QStringView path) {
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return TrimBlanks(path.sliced(slash + 1)).toString();
}

LineVerdict LineCleaner::Clean(int filterIndex, QString& line) {
    switch (filterIndex) {
        case kFormatGeografAll:
        case kFormatGeografIn:
        case kFormatGeografPkt:
        case kFormatGeografPcblh:
            CleanGeograf(line);
            return LineVerdict::Record;
        case kFormatExcel:
            CleanExcel(line);
            return LineVerdict::Record;
        case kFormatPblhTab:
            CleanGeograf(line);
            PrependFirstField(line);
            return LineVerdict::Record;
        case kFormatVarnel:
            return CleanVarnel(line);
        case kFormatOrve:
            return CleanOrve(line);
        default:
            return LineVerdict::Record;
    }
}

// Fields separated by runs of blanks, or by TABs with the blanks inside the fields kept.
void LineCleaner::CleanGeograf(QString& line) {
    ReplaceAllIn(line, u"  ", u" ");
    TrimIn(line);
    if (!line.contains(kTab)) line.replace(u' ', kTab);
}

// Fields separated by ";" or ",", texts possibly in double quotes; a blank inside a field becomes "_".
void LineCleaner::CleanExcel(QString& line) {
    ReplaceAllIn(line, u"\"", u"");
    TrimIn(line);
    ReplaceAllIn(line, u",", u"\t");
    TrimIn(line);
    ReplaceAllIn(line, u"  ", u" ");
    TrimIn(line);
    ReplaceOnceIn(line, QStringLiteral(" ;"), QStringLiteral(";"));
    ReplaceOnceIn(line, QStringLiteral("; "), QStringLiteral(";"));
    line.replace(u';', kTab);
    line.replace(u' ', u'_');
    if (customCoordinates_) PrependFirstField(line);
}

LineVerdict LineCleaner::CleanVarnel(QString& line) {
    ReplaceAllIn(line, u";", u"\t");
    TrimIn(line);
    fields_.Split(line);
    return fields_[2] == u"0" || fields_[3] == u"0" ? LineVerdict::Faulty : LineVerdict::Record;
}

// An Orve track line (latitude, longitude, altitude, ..., time stamp in field 7) becomes a P C B L H line
// whose point number tells the date, the track and the time of the position.
LineVerdict LineCleaner::CleanOrve(QString& line) {
    ReplaceAllIn(line, u",", u"\t");
    TrimIn(line);
    fields_.Split(line);
    const QString latitude = NumText(Val(fields_[1]));
    const QString longitude = NumText(Val(fields_[2]));
    if (line.startsWith(u"Latitude")) return LineVerdict::Skipped;
    if (latitude == u"0" || longitude == u"0") return LineVerdict::Faulty;

    ++orveLines_;
    const QString time = GetField(fields_[7], 2, u"T");
    if (orveLines_ == 1) {
        orveFirstTime_ = time;
        const QString name = LastPathComponent(importPath_);
        orveDate_ = GetField(name, 2, u"_").remove(u'-').mid(4);
        orveFileTime_ = GetField(name, 3, u"_").replace(u'.', u':');
        orveTrack_ = GetField(TrimBlanks(GetField(name, 4, u"_").remove(QStringLiteral("Track"))), 1, u".");
    }
    const double seconds = ZeitInSekunden(time, u":") - ZeitInSekunden(orveFirstTime_, u":") +
                           ZeitInSekunden(orveFileTime_, u":");
    QString rebuilt = orveDate_ + u'T' + orveTrack_ + u'-' + SekundenInZeit(seconds, u"hhnnsss") + kTab +
                      u'0' + kTab + latitude + kTab + longitude + kTab;
    rebuilt += fields_[3];
    line = std::move(rebuilt);
    return LineVerdict::Record;
}

void LineCleaner::PrependFirstField(QString& line) {
    fields_.Split(line);
    QString doubled;
    doubled.reserve(fields_[1].size() + 1 + line.size());
    doubled += fields_[1];
    doubled += kTab;
    doubled += line;
    line = std::move(doubled);
}

}  // namespace vermalto
