#include "pointfiles/importfilechoice.h"

#include "pointfiles/importclean.h"

#include "base/codec.h"
#include "base/errors.h"
#include "base/files.h"
#include "base/lineend.h"
#include "base/services.h"
#include "base/text.h"
#include "platform/db/filelocks.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTemporaryFile>

#include <algorithm>
#include <functional>

namespace vermalto {

namespace {

const QString kTitel = QStringLiteral("Vermalto");
constexpr qint64 kBlockSize = qint64{1} << 20;
const QByteArray kUtf8ByteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");
const QByteArray kUtf8Degree = QByteArrayLiteral("\xC2\xB0");
const QByteArray kAnsiDegree = QByteArrayLiteral("\xB0");
constexpr char kUtf8DegreeLead = '\xC2';

// Whether the file holds a UTF-8 degree sign anywhere.
bool NeedsUtf8Repair(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return true;  // the repair pass reports the failure
    QByteArray block = file.read(kBlockSize);
    for (;;) {
        if (block.contains(kUtf8Degree)) return true;
        if (file.atEnd() || file.error() != QFileDevice::NoError) return false;
        const char carry = block.isEmpty() ? '\0' : block.back();
        block = file.read(kBlockSize);
        if (carry == kUtf8DegreeLead) block.prepend(carry);
    }
}

// Copies `source` to `target` block by block in one step (the target is replaced only by a complete copy).
// `convert` turns each block into the bytes written and may hand the block's tail on to the next one in
// `carry`; the last block comes with `last` set. A UTF-8 byte-order mark at the start is skipped when
// `skipUtf8Mark` is set. `source` and `target` may be the same file. The failure's text goes to `failure`.
using BlockConversion = std::function<QByteArray(QByteArray block, bool last, QByteArray& carry)>;
bool CopyConverting(const QString& source, const QString& target, bool skipUtf8Mark,
                    const BlockConversion& convert, QString& failure) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        failure = in.errorString();
        return false;
    }
    QSaveFile out(target);
    if (!OpenForWriting(out)) {
        failure = out.errorString();
        return false;
    }
    if (skipUtf8Mark && in.read(kUtf8ByteOrderMark.size()) != kUtf8ByteOrderMark) in.seek(0);
    QByteArray carry;
    for (;;) {
        QByteArray block = carry + in.read(kBlockSize);
        if (in.error() != QFileDevice::NoError) {
            failure = in.errorString();
            return false;
        }
        const bool last = in.atEnd();
        carry.clear();
        if (!WriteAll(out, convert(std::move(block), last, carry))) {
            failure = out.errorString();
            return false;
        }
        if (last) break;
    }
    if (!out.commit()) {
        failure = out.errorString();
        return false;
    }
    return true;
}

// Copies `source` to `target` with every UTF-8 degree sign as the Windows-1252 one.
bool CopyWithUtf8Repair(const QString& source, const QString& target, QString& failure) {
    const auto repair = [](QByteArray block, bool last, QByteArray& carry) {
        if (!last && block.endsWith(kUtf8DegreeLead)) {
            carry = block.right(1);
            block.chop(1);
        }
        return block.replace(kUtf8Degree, kAnsiDegree);
    };
    return CopyConverting(source, target, false, repair, failure);
}

// A new, empty file of a unique name in the folder, readable by its owner only and held; "" when none can
// be made.
QString NewWorkingCopyPath(const QString& folder, QString& failure) {
    // Without a folder the copy would go to the current folder.
    if (folder.isEmpty()) {
        failure = QStringLiteral("Arbeitskopie: kein temporärer Ordner");
        return {};
    }
    QTemporaryFile file(folder + kImportWorkingCopyPrefix + QStringLiteral("XXXXXX"));
    file.setAutoRemove(false);
    // The user's file is not at fault: say where the copy could not be made.
    const QString where = QStringLiteral("Arbeitskopie im Ordner ") + folder + QStringLiteral(": ");
    if (!file.open()) {
        failure = where + file.errorString();
        return {};
    }
    try {
        db::HoldFile(file.fileName());
    } catch (const Error& error) {
        failure = where + error.description();
        file.remove();
        return {};
    }
    return file.fileName();
}

bool StartsWithUtf8Mark(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark;
}

// Where a UTF-8 sequence that the block's end cuts off begins; the block's size when none is cut off.
qsizetype EndOfWholeSequences(const QByteArray& block) {
    const qsizetype size = block.size();
    for (qsizetype back = 1; back <= 3 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(block[size - back]);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: its lead lies further back
        const int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? size - back : size;
    }
    return size;
}

// Copies the UTF-8 file `source` without its byte-order mark to `target`, every character decoded and
// written in the code page the import reads ("?" for one outside it or for a byte that is no UTF-8).
bool CopyDecodingUtf8(const QString& source, const QString& target, QString& failure) {
    // Only the file's first bytes are a mark: a U+FEFF after it is a character of the text.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const auto decode = [&decoder](QByteArray block, bool last, QByteArray& carry) {
        const qsizetype whole = last ? block.size() : EndOfWholeSequences(block);
        carry = block.mid(whole);
        block.truncate(whole);
        return ToAnsi(decoder.decode(block));
    };
    return CopyConverting(source, target, true, decode, failure);
}

bool MakeWorkingCopy(const QString& source, const QString& copy, QString& failure) {
    // A file that starts with a UTF-8 byte-order mark is UTF-8, whatever its line ends: decoded whole, with
    // no repair of other code pages. Its end-of-file marks go where they go from any other file.
    if (StartsWithUtf8Mark(source)) {
        if (!ConvertLfToCrLfWithoutEndMarks(source, copy)) return CopyDecodingUtf8(source, copy, failure);
        return CopyDecodingUtf8(copy, copy, failure);
    }
    // A file that already holds a CR LF pair is not converted: its bytes are copied.
    if (!ConvertLfToCrLfUmlaute(source, copy)) return CopyWithUtf8Repair(source, copy, failure);
    return !NeedsUtf8Repair(copy) || CopyWithUtf8Repair(copy, copy, failure);
}

// Makes the working copy in a draft beside `copy` that takes its place once it is complete. Meanwhile the
// held `copy` keeps the draft and the converters' work files (their names continue its name) from another
// instance's clean-up; the draft exists before the converters write it, so that they keep its permissions.
bool MakeHeldWorkingCopy(const QString& source, const QString& copy, QString& failure) {
    const QString draft = copy + QStringLiteral(".part");
    QFile created(draft);
    if (!created.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        failure = created.errorString();
        return false;
    }
    created.close();
    try {
        if (MakeWorkingCopy(source, draft, failure)) {
            db::HoldFile(draft);
            db::ReplaceDatabaseFile(draft, copy);
            return true;
        }
    } catch (const Error& error) {
        failure = error.description();
    }
    Attempt([&] { db::DeleteDatabaseFile(draft); });
    return false;
}

// Steps 1 to 3 of the choice: the parameter-set list's text, the dialog's filters, the dialog. True when a
// file was confirmed.
bool ShowImportDialog(MainWindowControls& c) {
    c.ComboTrafoPara.SetText(QStringLiteral("ohne"));
    c.CommonDialog1.cancelError = true;
    c.CommonDialog1.filter = kImportFilter;
    return CurrentServices().ShowOpen(c.CommonDialog1);
}

}  // namespace

void RemoveImportWorkingCopy(SharedState& state) {
    if (!state.ImportArbeitsDatei.isEmpty())
        Attempt([&] { db::DeleteDatabaseFile(state.ImportArbeitsDatei); });
    state.ImportArbeitsDatei.clear();
}

int RemoveLeftoverWorkingCopies(const QString& folder) {
    return db::DeleteUnheldFiles(folder, kImportWorkingCopyPrefix);
}

QString ImportWorkingCopy(const QString& source, const QString& folder) {
    if (!FileExists(source)) return {};
    QString failure;
    const QString copy = NewWorkingCopyPath(folder, failure);
    if (!copy.isEmpty() && MakeHeldWorkingCopy(source, copy, failure)) return copy;
    if (!copy.isEmpty()) Attempt([&] { db::DeleteDatabaseFile(copy); });
    CurrentServices().MsgBox(QStringLiteral("Fehler: [") + failure +
                                 QStringLiteral("] in Datei-Funktion [ASCII>UNIX] Datei ") + source +
                                 QStringLiteral(" !"),
                             vbExclamation, kTitel);
    return {};
}

QString ImportFilePanelText(const QString& path) {
    return QStringLiteral("...\\") + LastPathComponent(path) + QStringLiteral("  ");
}

void ImportDateiWaehlen(MainWindowControls& c, SharedState& state) {
    FileDialogState& dialog = c.CommonDialog1;
    if (!ShowImportDialog(c)) {
        dialog.fileName.clear();
        return;
    }
    // A path without a file shows the dialog again; a cancel there still completes this choice with the
    // path last confirmed.
    for (;;) {
        state.ImportDatei = dialog.fileName;
        RemoveImportWorkingCopy(state);
        state.ImportArbeitsDatei = ImportWorkingCopy(state.ImportDatei, state.TempVerzeichnis);
        if (FileExists(state.ImportDatei)) break;
        dialog.fileName.clear();
        if (!ShowImportDialog(c)) {
            dialog.fileName.clear();
            break;
        }
    }
    c.xpStatusBar1.SetPanelText(2, ImportFilePanelText(state.ImportDatei));
    state.ImportDateiGewaehlt = true;
}

}  // namespace vermalto
