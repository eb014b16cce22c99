#include "runs/ntv2/ntv2file.h"

#include "base/codec.h"
#include "base/errors.h"
#include "base/numtext.h"
#include "base/text.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cmath>

namespace vermalto {

GsaFile::GsaFile(const QString& path, qsizetype chunkBytes)
    : path_(path), file_(path), chunkBytes_(std::max<qsizetype>(chunkBytes, 1)) {
    if (!file_.open(QIODevice::ReadOnly)) {
        throw Error::Engine(53, QStringLiteral("Datei nicht gefunden: %1").arg(path));
    }
    Fill();
}

bool GsaFile::Fill() {
    if (!file_.isOpen()) return false;
    // Keep only the unread bytes: a line longer than a chunk grows the buffer, nothing else does.
    if (position_ > 0) {
        buffer_.remove(0, position_);
        position_ = 0;
    }
    const qsizetype kept = buffer_.size();
    buffer_.resize(kept + chunkBytes_);
    const qint64 read = file_.read(buffer_.data() + kept, chunkBytes_);
    if (read < 0) {
        buffer_.resize(kept);
        throw Error::Engine(57, QStringLiteral("Lesefehler: %1").arg(path_));
    }
    buffer_.resize(kept + static_cast<qsizetype>(read));
    if (read == 0) file_.close();
    return read > 0;
}

QString GsaFile::ReadLine() {
    if (AtEnd()) {
        throw Error::Engine(
            62, QStringLiteral("Dateiende überschritten: %1, Zeile %2").arg(path_).arg(lineNumber_ + 1));
    }
    // Scan on from where the last chunk ended, never from the line's start again.
    qsizetype end = position_;
    for (;;) {
        // Read through the constant data: the non-constant index operator checks for sharing at every byte.
        const char* const data = buffer_.constData();
        const qsizetype size = buffer_.size();
        while (end < size && data[end] != '\r' && data[end] != '\n')
            ++end;
        if (end < size) break;
        const qsizetype scanned = end - position_;
        const bool more = Fill();
        end = position_ + scanned;
        if (!more) break;
    }
    const QString line = FromAnsi(QByteArrayView(buffer_.constData() + position_, end - position_));
    position_ = end;
    // The line end: CR LF, CR or LF. The LF of a CR LF may lie in the next chunk.
    if (position_ < buffer_.size() && buffer_.at(position_) == '\r') {
        ++position_;
        if (position_ == buffer_.size()) Fill();
        if (position_ < buffer_.size() && buffer_.at(position_) == '\n') ++position_;
    } else if (position_ < buffer_.size()) {
        ++position_;
    }
    // Keep a byte ahead, so that AtEnd tells without reading.
    if (position_ == buffer_.size()) Fill();
    ++lineNumber_;
    return line;
}

QString GsaHeaderValue(QStringView line, QStringView key) {
    if (!line.contains(key)) return {};
    return GetField(line, 2, key);
}

void NTv2DateiKopfLesen(GsaFile& file, NTv2DateiKopf& kopf, std::int32_t* teilgitter) {
    for (int i = 0; i < 11; ++i) {
        const QString line = file.ReadLine();
        const auto has = [&line](QStringView key) { return line.contains(key); };
        const auto value = [&line](QStringView key) { return GsaHeaderValue(line, key); };
        if (has(u"NUM_OREC")) kopf.NUM_OREC = CLng(value(u"NUM_OREC"));
        if (has(u"NUM_SREC")) kopf.NUM_SREC = CLng(value(u"NUM_SREC"));
        if (has(u"NUM_FILE")) {
            kopf.NUM_FILE = CLng(value(u"NUM_FILE"));
            if (teilgitter) *teilgitter = CLng(Val(value(u"NUM_FILE")));
        }
        if (has(u"GS_TYPE")) kopf.GS_TYPE = value(u"GS_TYPE");
        if (has(u"VERSION")) kopf.VERSION = value(u"VERSION");
        if (has(u"SYSTEM_F")) kopf.SYSTEM_F = value(u"SYSTEM_F");
        if (kopf.SYSTEM_F == u"PD83") kopf.SYSTEM_F = QStringLiteral("RD-83");
        if (has(u"SYSTEM_T")) kopf.SYSTEM_T = value(u"SYSTEM_T");
        if (has(u"MAJOR_F")) kopf.MAJOR_F = CDbl(value(u"MAJOR_F"));
        if (has(u"MINOR_F")) kopf.MINOR_F = CDbl(value(u"MINOR_F"));
        if (has(u"MAJOR_T")) kopf.MAJOR_T = CDbl(value(u"MAJOR_T"));
        if (has(u"MINOR_T")) kopf.MINOR_T = CDbl(value(u"MINOR_T"));
    }
}

namespace {

// The trimmed text after the key up to the next ";", as the cache's header text is read.
QString CachedValue(QStringView kopfdaten, QStringView key) {
    return GetField(GetField(kopfdaten, 2, key), 1, u";");
}

}  // namespace

QString ParseSubGridHeader(QStringView kopfdaten, NTv2Kopf& kopf) {
    kopf.CREATED = CachedValue(kopfdaten, u"CREATED");
    kopf.UPDATED = CachedValue(kopfdaten, u"UPDATED");
    kopf.S_LAT = Val(CachedValue(kopfdaten, u"S_LAT"));
    kopf.N_LAT = Val(CachedValue(kopfdaten, u"N_LAT"));
    kopf.E_LONG = Val(CachedValue(kopfdaten, u"E_LONG"));
    kopf.W_LONG = Val(CachedValue(kopfdaten, u"W_LONG"));
    kopf.LAT_INC = Val(CachedValue(kopfdaten, u"LAT_INC"));
    kopf.LONG_INC = Val(CachedValue(kopfdaten, u"LONG_INC"));
    kopf.GS_COUNT = CLng(Val(CachedValue(kopfdaten, u"GS_COUNT")));
    return CachedValue(kopfdaten, u"PARENT");
}

std::int32_t NTv2AxisCount(double low, double high, double increment) {
    const double cells = (high - low) / increment + 0.5;
    if (!std::isfinite(cells)) throw Error::Overflow();
    return IntLng(cells) + 1;
}

}  // namespace vermalto
