#pragma once
// An empty temporary folder as the process's current folder for the lifetime of the object, for the NTv2
// tools that write their files there; the previous current folder is restored at its end.

#include <QDir>
#include <QString>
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

  private:
    QTemporaryDir folder_;
    QString previous_;
};

}  // namespace vermalto::testing
