#pragma once
// The services on screen: Qt message, input and file dialogs, the desktop's browser and document opener,
// processes through QProcess, and the application's event loop and cursor.

#include "base/services.h"

class QCoreApplication;

namespace vermalto {

class QtServices : public Services {
  public:
    QtServices() = default;
    ~QtServices() override;

    int MsgBox(const QString& prompt, int buttons = vbOKOnly, const QString& title = {}) override;
    QString InputBox(const QString& prompt, const QString& title = {},
                     const QString& defaultText = {}) override;
    bool ShowOpen(FileDialogState& dialog) override;
    bool ShowSave(FileDialogState& dialog) override;
    int ShowPopupMenu(const std::vector<MenuEntry>& entries) override;
    bool OpenUrl(const QString& url) override;
    bool OpenDocument(const QString& path) override;
    ProcessResult RunAndWait(const QString& program, const QStringList& arguments,
                             const QString& workingFolder, int timeoutMs = kNoTimeLimit) override;
    void DoEvents() override;
    void SetWaitCursor(bool on) override;
    QDateTime Now() override;

  private:
    bool ShowFileDialog(FileDialogState& dialog, bool save);
    bool waitCursor_ = false;
};

// Loads Qt's own German texts (file dialogs, standard buttons) when the system has them; false otherwise.
bool InstallGermanQtTranslation(QCoreApplication& app);

// The filter list of a dialog state in the form a Qt file dialog takes: each label kept as written, its
// patterns in parentheses after it unless the label already ends with them.
QStringList QtNameFilters(const FileDialogState& dialog);
// The patterns a filter shows in the dialog's file list: "*.*" matches every file, also one without an
// extension, as the program's filter texts mean it.
QStringList FileListPatterns(const FileDialogState::Filter& filter);

}  // namespace vermalto
