// The undulation of one point: the geoid tool run over a scratch table of that one position.

#include "runs/heights/pointundulation.h"
#include "runs/heights/geoidtool.h"

#include "base/services.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace vermalto {
namespace {

QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The tool sees exactly the position given, its value comes back, and the scratch table is gone again; a
// position without a value and a tool that did not run are told apart.
TEST(UndulationAt, OnePositionThroughAScratchTableOfItsOwn) {
    QTemporaryDir data;
    QTemporaryDir temp;
    ScriptedServices services;
    const ServicesScope scope(services);
    SharedState state;
    state.DatenVerzeichnis = data.path() + u'/';
    state.TempVerzeichnis = temp.path() + u'/';
    state.GeoidApp = QStringLiteral("ondrel.exe");
    Write(data.filePath(state.GeoidApp), "tool");
    QByteArray input;
    QByteArray output;
    services.processHandler = [&](const ScriptedServices::ProcessCall& call) {
        input = Bytes(QDir(call.workingFolder).filePath(kInputUsr));
        Write(QDir(call.workingFolder).filePath(kOutputUsr), output);
        return ProcessResult(true, 0);
    };

    output = "42.125 52.100000 13.200000\r\n";
    EXPECT_EQ(UndulationAt(state, "0.909316", "0.230383"), std::optional<double>(42.125));
    EXPECT_EQ(input, "0.909316 0.230383\r\n");
    output = "999999.000 12.000000 13.200000\r\n";
    EXPECT_EQ(UndulationAt(state, "0.2", "0.230383"), std::optional<double>(kGeoidKeinWertZahl));
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files), QStringList());
    EXPECT_TRUE(services.messages.empty());

    QFile::remove(data.filePath(state.GeoidApp));
    EXPECT_EQ(UndulationAt(state, "0.909316", "0.230383"), std::nullopt);
    EXPECT_EQ(services.messages.size(), 1u);  // the tool's own message names it
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files), QStringList());
}

}  // namespace
}  // namespace vermalto
