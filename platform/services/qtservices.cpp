/*
 * Turns the program's dialog and desktop requests into Qt calls. Message boxes map the flag word
 * to an icon, a fixed set of German-labelled buttons and a default button, and map the clicked
 * button back to an answer code. File dialogs are built from a FileDialogState and write the
 * chosen path and filter back into it. QtNameFilters and FileListPatterns keep the filter labels
 * Qt shows and the patterns its file list uses in step, index for index. The wait cursor is
 * tracked so that each override Qt stacks gets exactly one restore, including at destruction.
 */
#include "platform/services/qtservices.h"

#include "base/process.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontDatabase>
#include <QInputDialog>
#include <QLayout>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QTranslator>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace vermalto {

namespace {

// The active window may be null, in which case the dialogs open as top-level windows.
QWidget* DialogParent() {
    return QApplication::activeWindow();
}

// An empty title falls back to the application's name, so no dialog shows a blank title bar.
QString TitleOr(const QString& title) {
    return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

// Widens an input box so that the window system can show its title whole, whatever its length. The title is
// measured bold in the larger of the box's font and the desktop's title font. Beside it the title bar keeps
// the window icon and three buttons, each about as wide as the bar is high, and margins and gaps that add up
// to about two more: a room of fixed width that a short title cannot make up for with the slack of a
// generous font estimate, as a long one does. As far as the screen allows; the box's layout fixes its size,
// so the input field is what widens it.
void FitTitle(QInputDialog& dialog) {
    constexpr int kTitleBarButtons = 6;  // icon, three buttons, margins and gaps
    QFont boxFont = dialog.font();
    boxFont.setBold(true);
    QFont desktopFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    desktopFont.setBold(true);
    const int text = std::max(QFontMetrics(boxFont).horizontalAdvance(dialog.windowTitle()),
                              QFontMetrics(desktopFont).horizontalAdvance(dialog.windowTitle()));
    const int titleBar = std::max(dialog.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &dialog),
                                  QFontMetrics(desktopFont).height());
    // With a title 300 px wide and a bar 24 px high this gives 300 + 6 × 24 = 444 px, then cut to
    // the screen's available width.
    int width = text + kTitleBarButtons * titleBar;
    if (const QScreen* screen = dialog.screen()) width = std::min(width, screen->availableGeometry().width());
    auto* field = dialog.findChild<QLineEdit*>();
    // Without a line edit or a layout there is nothing to widen, so the dialog keeps its own size.
    if (!field || !dialog.layout()) return;
    const QMargins margins = dialog.layout()->contentsMargins();
    // The layout's left and right margins are subtracted so the whole dialog, not just the field,
    // reaches the width; with margins of 11 px each, 444 gives a field at least 422 px wide, and a
    // wider existing minimum is kept.
    field->setMinimumWidth(std::max(field->minimumWidth(), width - margins.left() - margins.right()));
}

// Any icon value not listed gives a box without an icon.
QMessageBox::Icon IconOf(int flags) {
    switch (MsgBoxIconOf(flags)) {
        case vbCritical:
            return QMessageBox::Critical;
        case vbQuestion:
            return QMessageBox::Question;
        case vbExclamation:
            return QMessageBox::Warning;
        case vbInformation:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

// Pairs a Qt standard button with the answer code MsgBox returns for it and the label it shows.
struct ButtonChoice {
    QMessageBox::StandardButton button;
    int answer;
    const char* text;
};

// The labels replace Qt's own texts, so the buttons read the same whether or not a Qt translation
// is loaded; any unlisted button set gets a single OK.
std::vector<ButtonChoice> ButtonsOf(int flags) {
    const ButtonChoice ok{QMessageBox::Ok, vbOK, "OK"};
    const ButtonChoice cancel{QMessageBox::Cancel, vbCancel, "Abbrechen"};
    const ButtonChoice yes{QMessageBox::Yes, vbYes, "&Ja"};
    const ButtonChoice no{QMessageBox::No, vbNo, "&Nein"};
    const ButtonChoice abort{QMessageBox::Abort, vbAbort, "&Abbrechen"};
    const ButtonChoice retry{QMessageBox::Retry, vbRetry, "&Wiederholen"};
    const ButtonChoice ignore{QMessageBox::Ignore, vbIgnore, "&Ignorieren"};
    switch (MsgBoxButtonsOf(flags)) {
        case vbOKCancel:
            return {ok, cancel};
        case vbAbortRetryIgnore:
            return {abort, retry, ignore};
        case vbYesNoCancel:
            return {yes, no, cancel};
        case vbYesNo:
            return {yes, no};
        case vbRetryCancel:
            return {retry, cancel};
        default:
            return {ok};
    }
}

}  // namespace

QtServices::~QtServices() {
    if (waitCursor_) QGuiApplication::restoreOverrideCursor();
}

int QtServices::MsgBox(const QString& prompt, int buttons, const QString& title) {
    QMessageBox box(IconOf(buttons), TitleOr(title), prompt, QMessageBox::NoButton, DialogParent());
    const std::vector<ButtonChoice> choices = ButtonsOf(buttons);
    std::vector<std::pair<QAbstractButton*, int>> answers;
    for (const ButtonChoice& choice : choices) {
        QPushButton* button = box.addButton(choice.button);
        // setText overrides the standard label; the '&' in a label marks its keyboard mnemonic.
        button->setText(QString::fromUtf8(choice.text));
        answers.push_back({button, choice.answer});
    }
    // The default field is shifted down to a zero-based index into the buttons as added, so a
    // value of 256 picks the second button; an index past the last button leaves the default to
    // Qt.
    const std::size_t defaultIndex = static_cast<std::size_t>(MsgBoxDefaultOf(buttons) >> 8);
    if (defaultIndex < answers.size())
        box.setDefaultButton(static_cast<QPushButton*>(answers[defaultIndex].first));
    box.exec();
    for (const auto& [button, answer] : answers) {
        if (box.clickedButton() == button) return answer;
    }
    // Reached when no listed button was clicked, for example when the box is closed from its title
    // bar.
    return EscapeAnswer(buttons);
}

QString QtServices::InputBox(const QString& prompt, const QString& title, const QString& defaultText) {
    QInputDialog dialog(DialogParent());
    dialog.setWindowTitle(TitleOr(title));
    dialog.setLabelText(prompt);
    dialog.setTextValue(defaultText);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Abbrechen"));
    FitTitle(dialog);
    // Cancel and an accepted empty field both return an empty string, so callers cannot tell them
    // apart.
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.textValue();
}

QStringList QtNameFilters(const FileDialogState& dialog) {
    QStringList filters;
    for (const FileDialogState::Filter& filter : dialog.Filters()) {
        QString patterns = filter.pattern;
        patterns.replace(u';', u' ');
        const QString tail = u'(' + filter.pattern + u')';
        // A label is kept as written when it already ends with its patterns, with either ';' or '
        // ' between them: "Text (*.txt;*.csv)" stays, "Text" with "*.txt;*.csv" becomes "Text
        // (*.txt *.csv)".
        if (filter.label.endsWith(tail) || filter.label.endsWith(u'(' + patterns + u')')) {
            filters << filter.label;
        } else {
            filters << filter.label + QStringLiteral(" (") + patterns + u')';
        }
    }
    // Qt needs at least one filter; this one also keeps ShowFileDialog's clamp and index lookup
    // valid.
    if (filters.isEmpty()) filters << QStringLiteral("(*)");
    return filters;
}

QStringList FileListPatterns(const FileDialogState::Filter& filter) {
    QStringList patterns;
    // "*.txt; *.*" yields "*.txt" and "*": empty parts are dropped and spaces around each part are
    // trimmed.
    for (const QString& pattern : filter.pattern.split(u';', Qt::SkipEmptyParts)) {
        const QString trimmed = pattern.trimmed();
        patterns << (trimmed == QStringLiteral("*.*") ? QStringLiteral("*") : trimmed);
    }
    return patterns;
}

bool QtServices::ShowFileDialog(FileDialogState& dialog, bool save) {
    QFileDialog fileDialog(DialogParent(), dialog.title);
    fileDialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    fileDialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save && !dialog.overwritePrompt) fileDialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters = QtNameFilters(dialog);
    fileDialog.setNameFilters(filters);
    // filterIndex is one-based; since filters is never empty, the clamp range is valid and 0 or 99
    // picks the first or last filter.
    const int index = std::clamp(dialog.filterIndex, 1, static_cast<int>(filters.size()));
    fileDialog.selectNameFilter(filters[index - 1]);
    // The file list follows the chosen filter with FileListPatterns, so "*.*" lists every file; the list
    // exists once the dialog shows, hence the first time from the event loop.
    const std::vector<FileDialogState::Filter> patterns = dialog.Filters();
    // Qt reports the chosen filter by its label, so its position in filters finds the matching
    // Filter; with the "(*)" fallback patterns is empty and the list keeps Qt's own filtering.
    const auto listFilter = [&fileDialog, &filters, &patterns](const QString& nameFilter) {
        const qsizetype chosen = filters.indexOf(nameFilter);
        auto* model = fileDialog.findChild<QFileSystemModel*>();
        if (model && chosen >= 0 && chosen < static_cast<qsizetype>(patterns.size()))
            model->setNameFilters(FileListPatterns(patterns[static_cast<std::size_t>(chosen)]));
    };
    QObject::connect(&fileDialog, &QFileDialog::filterSelected, &fileDialog, listFilter);
    // The timer is bound to the dialog, so it runs inside exec's event loop and never after the
    // dialog is gone.
    QTimer::singleShot(0, &fileDialog,
                       [&fileDialog, listFilter] { listFilter(fileDialog.selectedNameFilter()); });

    // Start in the initial folder (a file path given there counts by its folder), else in the folder of the
    // name the dialog holds.
    QString folder;
    if (!dialog.initialFolder.isEmpty()) {
        const QFileInfo info(dialog.initialFolder);
        folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    } else if (!dialog.fileName.isEmpty() && QFileInfo(dialog.fileName).absoluteDir().exists()) {
        folder = QFileInfo(dialog.fileName).absolutePath();
    }
    if (!folder.isEmpty()) fileDialog.setDirectory(folder);
    // Only the file name is selected, since the folder was set above.
    if (!dialog.fileName.isEmpty()) fileDialog.selectFile(QFileInfo(dialog.fileName).fileName());

    if (fileDialog.exec() != QDialog::Accepted || fileDialog.selectedFiles().isEmpty()) return false;
    dialog.fileName = fileDialog.selectedFiles().constFirst();
    const qsizetype chosen = filters.indexOf(fileDialog.selectedNameFilter());
    // The filter is written back one-based; a filter label Qt reports but the list lacks leaves
    // filterIndex unchanged.
    if (chosen >= 0) dialog.filterIndex = static_cast<int>(chosen) + 1;
    return true;
}

bool QtServices::ShowOpen(FileDialogState& dialog) {
    return ShowFileDialog(dialog, false);
}

bool QtServices::ShowSave(FileDialogState& dialog) {
    return ShowFileDialog(dialog, true);
}

// Hidden entries still get an action, so an action's position equals its entry's index; a
// dismissed menu returns -1.
int QtServices::ShowPopupMenu(const std::vector<MenuEntry>& entries) {
    QMenu menu(DialogParent());
    std::vector<QAction*> actions;
    for (const MenuEntry& entry : entries) {
        QAction* action = menu.addAction(entry.caption);
        action->setEnabled(entry.enabled);
        action->setVisible(entry.visible);
        actions.push_back(action);
    }
    QAction* chosen = menu.exec(QCursor::pos());
    for (std::size_t i = 0; i < actions.size(); ++i) {
        if (actions[i] == chosen) return static_cast<int>(i);
    }
    return -1;
}

bool QtServices::OpenUrl(const QString& url) {
    // Strict parsing rejects malformed text, and then the desktop is never asked.
    const QUrl target(url, QUrl::StrictMode);
    return target.isValid() && QDesktopServices::openUrl(target);
}

// A path that does not exist returns false without asking the desktop.
bool QtServices::OpenDocument(const QString& path) {
    return QFileInfo::exists(path) && QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

ProcessResult QtServices::RunAndWait(const QString& program, const QStringList& arguments,
                                     const QString& workingFolder, int timeoutMs) {
    return RunProgramAndWait(program, arguments, workingFolder, timeoutMs);
}

void QtServices::DoEvents() {
    QCoreApplication::processEvents();
}

void QtServices::SetWaitCursor(bool on) {
    // Qt stacks override cursors, so repeated calls with the same value are dropped to keep sets
    // and restores paired.
    if (on == waitCursor_) return;
    waitCursor_ = on;
    if (on) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QGuiApplication::restoreOverrideCursor();
    }
}

QDateTime QtServices::Now() {
    return QDateTime::currentDateTime();
}

bool InstallGermanQtTranslation(QCoreApplication& app) {
    // The unique_ptr deletes the translator on either failure below.
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        return false;
    }
    if (!QCoreApplication::installTranslator(translator.get())) return false;
    translator.release()->setParent(&app);  // the application keeps it for its lifetime
    return true;
}

}  // namespace vermalto
