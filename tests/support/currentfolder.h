#pragma once
// An empty temporary folder as the process's current folder for the lifetime of the object, for the code
// that writes files there (the NTv2 tools) or must not (without a temporary folder). The previous current
// folder comes back at its end, also when a failed ASSERT leaves the test early, so the tests after it never
// run in a deleted folder.

#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vermalto::testing {

class CurrentFolder {
  public:
    CurrentFolder() : previous_(QDir::currentPath()) { EXPECT_TRUE(QDir::setCurrent(folder_.path())); }
    ~CurrentFolder() { QDir::setCurrent(previous_); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

    QString Path() const { return folder_.path(); }
    QString PathOf(const QString& name) const { return folder_.filePath(name); }
    QStringList Files() const { return QDir(folder_.path()).entryList(QDir::Files); }
    // Nothing at all was written into the folder, hidden files and folders included.
    bool IsEmpty() const {
        return QDir(folder_.path())
            .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

  private:
    QTemporaryDir folder_;
    QString previous_;
};

}  // namespace vermalto::testing
