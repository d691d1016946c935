#include "KeyboardRules.h"

#include "BatchGrid.h"
#include "EditDirs.h"
#include "EditFileTypes.h"
#include "EditStrings.h"
#include "FileList.h"
#include "Main.h"
#include "ReplaceConfirm.h"
#include "Statistics.h"
#include "guidance/HelpLauncher.h"
#include "guidance/HelpViewer.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVariant>

#include <functional>
#include <string>
#include <utility>

namespace {

bool IsEnter(const QKeyEvent* key) {
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

bool IsCtrlTab(const QKeyEvent* key, bool backwards) {
    if (!(key->modifiers() & Qt::ControlModifier))
        return false;
    // Shift+Tab comes as Backtab, with or without Shift in the modifiers.
    return backwards ? key->key() == Qt::Key_Backtab ||
                           (key->key() == Qt::Key_Tab && key->modifiers() & Qt::ShiftModifier)
                     : key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
}

// Gives the key presses of one widget to a reaction first; a press it answers true to goes no further.
class KeyReaction : public QObject {
public:
    KeyReaction(QWidget* watched, std::function<bool(const QKeyEvent&)> react)
        : QObject(watched), react_(std::move(react)) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        return event->type() == QEvent::KeyPress && react_(*static_cast<QKeyEvent*>(event));
    }

private:
    std::function<bool(const QKeyEvent&)> react_;
};

// Does something each time a window is about to show.
class ShowReaction : public QObject {
public:
    ShowReaction(QWidget* watched, std::function<void()> react) : QObject(watched), react_(std::move(react)) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show)
            react_();
        return false;
    }

private:
    std::function<void()> react_;
};

void BindGridKeys(BatchGrid* grid, QAbstractButton* add, QAbstractButton* edit) {
    new KeyReaction(grid, [add, edit](const QKeyEvent& key) {
        if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        if (IsEnter(&key) || key.key() == Qt::Key_F2) {
            edit->click();
            return true;
        }
        if (key.key() == Qt::Key_Insert) {
            add->click();
            return true;
        }
        return false;
    });
}

// The editing dialogs are made once and reused: each opening puts the cursor back into the first field,
// whatever field had it when the dialog last closed.
void OpenInFirstField(QDialog* dialog, QWidget* firstField) {
    new ShowReaction(dialog, [firstField] {
        firstField->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(firstField))
            edit->selectAll();
    });
}

void BindStringsDialogKeys(TEditStringsFrm* dialog) {
    QPlainTextEdit* find = dialog->FindWhatMmo;
    QPlainTextEdit* replace = dialog->ReplaceWithMmo;
    QPushButton* ok = dialog->OkBtn;
    auto memoKeys = [=](QPlainTextEdit* memo) {
        return [=](const QKeyEvent& key) {
            if (IsEnter(&key) && key.modifiers() & Qt::ControlModifier) {
                ok->click();
                return true;
            }
            if (memo == find && IsCtrlTab(&key, false)) {
                replace->setFocus(Qt::TabFocusReason);
                return true;
            }
            if (memo == replace && IsCtrlTab(&key, true)) {
                find->setFocus(Qt::BacktabFocusReason);
                return true;
            }
            return false;
        };
    };
    new KeyReaction(find, memoKeys(find));
    new KeyReaction(replace, memoKeys(replace));
}

// The help topic of a window, where it has one of its own.
const char* const kHelpTopic = "HelpTopic";

// The main window a window belongs to: itself, or the window that owns it.
TSorvaneFrm* MainWindowOf(QWidget* window) {
    for (QWidget* w = window; w; w = w->parentWidget())
        if (auto* main = dynamic_cast<TSorvaneFrm*>(w))
            return main;
    return nullptr;
}

void ShowPageHelp(TSorvaneFrm& main) {
    QToolButton* const pageHelp[] = {main.SpeedButton3, main.SpeedButton4, main.SpeedButton5,
                                     main.SpeedButton6};
    const int page = main.PageControl1->currentIndex();
    if (page >= 0 && page < static_cast<int>(std::size(pageHelp)))
        main.SpeedButton3Click(pageHelp[page]);
    else
        main.Help1Click();
}

// F1, wherever the focus is: in the main window and in the wizard, a tip over it, the topic of the
// current page; in a dialog with a topic of its own, that topic; in any other window of the program the
// start page; in the help viewer itself nothing. Decided by the window the key was typed in.
class HelpKey : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
            return false;
        QWidget* window = static_cast<QWidget*>(watched)->window();
        if (qobject_cast<THelpViewerFrm*>(window))
            return false;
        TSorvaneFrm* main = MainWindowOf(window);
        const QVariant topic = window->property(kHelpTopic);
        if (topic.isValid()) {
            const HelpMessageShower show =
                main ? HelpMessageShower([main](const std::string& text) { main->ShowInfo(text); })
                     : HelpMessageShower();
            ShowHelp(window, topic.toByteArray().toStdString(), show);
        } else if (main && (window == main || window->windowType() == Qt::Tool)) {
            ShowPageHelp(*main);
        } else {
            ShowHelp(window, std::string());
        }
        return true;
    }
};

} // namespace

void ApplyKeyboardRules(TSorvaneFrm& window) {
    static QPointer<HelpKey> helpKey;
    if (!helpKey) {
        helpKey = new HelpKey(qApp);
        qApp->installEventFilter(helpKey);
    }

    BindGridKeys(window.DirsGrd, window.AddDirBtn, window.EditDirBtn);
    BindGridKeys(window.FileTypesGrd, window.AddTypeBtn, window.EditTypeBtn);
    BindGridKeys(window.ExclFileTypesGrd, window.AddExclFileBtn, window.EditExclFileBtn);
    BindGridKeys(window.StringsGrd, window.AddStringsBtn, window.EditStringsBtn);
    if (!window.FileListFrm->FileListGrd->OnDeleteKey) {
        QPushButton* remove = window.FileListFrm->RemoveBtn;
        window.FileListFrm->FileListGrd->OnDeleteKey = [remove] { remove->click(); };
    }

    window.FindAndReplaceMnu->setShortcut(QKeySequence(Qt::Key_F5));

    const std::pair<QDialog*, const char*> dialogTopics[] = {
        {window.EditDirsFrm, "Folders.htm"},       {window.EditFileTypeFrm, "File Types.htm"},
        {window.EditStringsFrm, "Strings.htm"},    {window.FileListFrm, "Options.htm"},
        {window.ReplaceConfirmFrm, "Options.htm"}, {window.StatisticsFrm, "Options.htm"}};
    for (const auto& [dialog, topic] : dialogTopics)
        dialog->setProperty(kHelpTopic, QByteArray(topic));

    OpenInFirstField(window.EditDirsFrm, window.EditDirsFrm->DirEdt);
    OpenInFirstField(window.EditFileTypeFrm, window.EditFileTypeFrm->FileMaskEdt);
    OpenInFirstField(window.EditStringsFrm, window.EditStringsFrm->FindWhatMmo);
    BindStringsDialogKeys(window.EditStringsFrm);
}
