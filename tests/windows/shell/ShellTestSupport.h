#pragma once

#include "batch/BatchDefinition.h"
#include "batch/CommandLine.h"
#include "batch/DefinitionFile.h"
#include "platform/CodePage.h"
#include "shell/FileDialogs.h"
#include "shell/Main.h"
#include "shell/MessageBoxes.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Message boxes answered from a script: each box takes the next answer, given by the caption of the
// button to press, after running the answer's action (which may close the window, press stop, ...).
// A box with no answer left, or without the scripted button, counts as unexpected and is closed.
class ScriptedMessageBoxes : public MessageBoxes {
public:
    struct Answer {
        QString Button;
        std::function<void()> Before;
        int Index = -1; // the button by its place, where its caption is not known beforehand
    };

    std::deque<Answer> Script;
    std::vector<BoxRequest> Shown;
    int Unexpected = 0;

    void Queue(const QString& button, std::function<void()> before = {}) {
        Script.push_back({button, std::move(before)});
    }
    void QueueIndex(int index, std::function<void()> before = {}) {
        Script.push_back({QString(), std::move(before), index});
    }

    int Show(QWidget*, const BoxRequest& request) override {
        Shown.push_back(request);
        const int closed = request.EscapeButton >= 0 ? request.EscapeButton : 0;
        if (Script.empty()) {
            ++Unexpected;
            return closed;
        }
        const Answer answer = Script.front();
        Script.pop_front();
        if (answer.Before)
            answer.Before();
        const int index =
            answer.Index >= 0 ? answer.Index : static_cast<int>(request.Buttons.indexOf(answer.Button));
        if (index < 0 || index >= request.Buttons.size()) {
            ++Unexpected;
            return closed;
        }
        return index;
    }

    QStringList Texts() const {
        QStringList texts;
        for (const BoxRequest& box : Shown)
            texts << box.Text;
        return texts;
    }
};

// File dialogs answered from two queues, a null text standing for a cancelled dialog; each call records
// where it started and what it proposed.
class ScriptedFileDialogs : public FileDialogs {
public:
    std::deque<QString> Opens;
    std::deque<QString> Saves;
    QStringList StartFolders;
    QStringList ProposedNames;
    int Unexpected = 0;

    std::optional<QString> ChooseFileToOpen(QWidget*, const QString& startFolder) override {
        StartFolders << startFolder;
        return Next(Opens);
    }
    std::optional<QString> ChooseFileToSave(QWidget*, const QString& startFolder,
                                            const QString& proposedName) override {
        StartFolders << startFolder;
        ProposedNames << proposedName;
        return Next(Saves);
    }

private:
    std::optional<QString> Next(std::deque<QString>& queue) {
        if (queue.empty()) {
            ++Unexpected;
            return std::nullopt;
        }
        const QString answer = queue.front();
        queue.pop_front();
        if (answer.isNull())
            return std::nullopt;
        return answer;
    }
};

// An argument that is no switch: with it the first activation shows no start-up tip.
inline const std::string kNoSwitch = "window-test";

// One main window with scripted boxes and dialogs, as start-up makes it.
struct ShellFixture {
    explicit ShellFixture(std::vector<std::string> arguments = {kNoSwitch})
        : Window(std::make_unique<TSorvaneFrm>(CommandLine(std::move(arguments)), Boxes, Dialogs)) {}

    ScriptedMessageBoxes Boxes;
    ScriptedFileDialogs Dialogs;
    std::unique_ptr<TSorvaneFrm> Window;
};

// The title as the window manager gets it, after Qt has read its own placeholders out of windowTitle().
inline QString ShownTitle(QWidget& window) {
    window.winId();
    return window.windowHandle()->title();
}

inline std::string CodePage(const QString& text) {
    return ToCodePage(text.toStdString());
}

inline QString Shown(const std::string& codePage) {
    return QString::fromStdString(ToUtf8(codePage));
}

// Sets one data row of a table, appending it as the grids do.
inline void AppendEntry(Table& table, const std::vector<std::string>& cells) {
    GridAppendRow(table);
    const int row = table.RowCount() - 1;
    for (int col = 0; col < static_cast<int>(cells.size()); ++col)
        table.SetCell(row, col, cells[col]);
}

inline void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

inline QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A definition file that searches folder (depth "无") for "*.txt" and replaces find with replace; the
// options are adjusted by the caller.
inline void WriteBatchFile(const QString& path, const QString& folder, const std::string& find,
                           const std::string& replace,
                           const std::function<void(BatchOptions&)>& options = {}) {
    BatchDefinition batch;
    AppendEntry(batch.Directories, {CodePage(folder), ToCodePage("无")});
    AppendEntry(batch.FileTypes, {"*.txt", ""});
    if (!find.empty())
        AppendEntry(batch.Strings, {find, replace, ""});
    if (options)
        options(batch.Options);
    QCOMPARE(SaveDefinitionFile(batch, CodePage(path)), std::string());
}

// Runs the tests of one class with the user's folders (settings, data, desktop) in a temporary folder.
#define SHELL_TEST_MAIN(TestClass)                                                                           \
    int main(int argc, char** argv) {                                                                        \
        QTemporaryDir home;                                                                                  \
        qputenv("HOME", home.path().toUtf8());                                                               \
        qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());                                      \
        qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());                                          \
        qputenv("XDG_RUNTIME_DIR", (home.path() + "/runtime").toUtf8());                                     \
        QDir(home.path()).mkpath("runtime");                                                                 \
        QFile::setPermissions(home.path() + "/runtime",                                                      \
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);                       \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                                  \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                                         \
        QApplication application(argc, argv);                                                                \
        TestClass test;                                                                                      \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
