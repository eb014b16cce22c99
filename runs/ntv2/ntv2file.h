#pragma once
// NTv2 grid files in their ASCII form (".gsa"): the line reader, the overview header and the header of one
// sub-grid, as the cache build and the interpolation read them.
//
// A grid file is read as Windows-1252 text; a line ends at CR LF, at a lone CR or at LF. The overview header
// is always the first eleven lines. Angles are seconds of arc, longitudes positive west.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringView>

#include <cstdint>

namespace vermalto {

// The overview header of the grid file read last.
struct NTv2DateiKopf {
    std::int32_t NUM_OREC = 0;
    std::int32_t NUM_SREC = 0;
    std::int32_t NUM_FILE = 0;
    QString GS_TYPE;
    QString VERSION;
    QString SYSTEM_F;  // "PD83" is kept as "RD-83"
    QString SYSTEM_T;
    double MAJOR_F = 0;
    double MINOR_F = 0;
    double MAJOR_T = 0;
    double MINOR_T = 0;
};

// The header of one sub-grid: bounds and increments in seconds of arc, longitudes positive west.
struct NTv2Kopf {
    QString SUB_NAME;
    QString CREATED;
    QString UPDATED;
    double S_LAT = 0;
    double N_LAT = 0;
    double E_LONG = 0;
    double W_LONG = 0;
    double LAT_INC = 0;
    double LONG_INC = 0;
    std::int32_t GS_COUNT = 0;
};

// A grid file opened for reading line by line. The file is read in chunks as the lines are asked for, so
// that reading the header of a grid of hundreds of megabytes reads a chunk, not the file. A missing or
// unreadable file throws Error (EngineError) naming the path.
class GsaFile {
  public:
    static constexpr qsizetype kChunkBytes = 64 * 1024;

    explicit GsaFile(const QString& path, qsizetype chunkBytes = kChunkBytes);

    bool AtEnd() const { return position_ >= buffer_.size() && !file_.isOpen(); }
    // The next line without its line end. Reading past the end throws Error (EngineError) naming the file
    // and the line number, so a short file is a clear failure.
    QString ReadLine();
    // The number of lines read so far.
    int LineNumber() const { return lineNumber_; }
    const QString& Path() const { return path_; }

  private:
    // Reads the next chunk behind the unread bytes; at the end of the file closes it and returns false.
    bool Fill();

    QString path_;
    QFile file_;  // open until its end has been read
    qsizetype chunkBytes_;
    QByteArray buffer_;  // bytes read from the file; those before position_ are consumed
    qsizetype position_ = 0;
    int lineNumber_ = 0;
};

// Reads the next eleven lines as the overview header into `kopf`. In each line the keys are tested in
// header order, each anywhere in the line (case-sensitive); a present key's value is the trimmed text after
// it. NUM_OREC, NUM_SREC, NUM_FILE become 32-bit integers (halves to even), MAJOR_F to MINOR_T Doubles; a
// value that is not a number throws Error (TypeMismatch or Overflow). When `teilgitter` is given, a NUM_FILE
// line also sets it to the leading number of its value (0 when there is none), rounded halves to even.
void NTv2DateiKopfLesen(GsaFile& file, NTv2DateiKopf& kopf, std::int32_t* teilgitter = nullptr);

// The value of a header record: the text after the first occurrence of `key` up to the next occurrence or
// the end, trimmed; the empty text when the key does not occur.
QString GsaHeaderValue(QStringView line, QStringView key);

// Fills every field of `kopf` except SUB_NAME from a sub-grid header as the cache stores it (the eleven
// lines, each followed by ";"): each value is the trimmed text after its key up to the next ";"; bounds and
// increments are the leading number of that text (0 when there is none), GS_COUNT rounded halves to even.
// Returns the PARENT value.
QString ParseSubGridHeader(QStringView kopfdaten, NTv2Kopf& kopf);

// The number of nodes along one axis: Int((high - low) / increment + 0.5) + 1. Throws Error (Overflow) for a
// result outside the 32-bit range or a non-finite quotient.
std::int32_t NTv2AxisCount(double low, double high, double increment);

}  // namespace vermalto
