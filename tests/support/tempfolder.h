#pragma once
// A temporary folder for file tests: files written and read back as raw bytes.

#include <gtest/gtest.h>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace vermalto::testing {

class TempFolder {
  public:
    QString PathOf(const QString& name) const { return dir_.filePath(name); }
    QString Path() const { return dir_.path(); }

    // Writes `bytes` to the file `name` in the folder and returns its path.
    QString Write(const QString& name, const QByteArray& bytes) const {
        const QString path = PathOf(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
        return path;
    }

    static QByteArray Bytes(const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return file.readAll();
    }

    QStringList Files() const { return QDir(dir_.path()).entryList(QDir::Files); }

  private:
    QTemporaryDir dir_;
};

}  // namespace vermalto::testing
