#pragma once

#include "shell/MessageBoxes.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

// Message boxes answered from a script: every box is recorded and answered with the next queued
// button index, or with its first button when the queue is empty.
class ScriptedBoxes : public MessageBoxes {
public:
    std::deque<int> Answers;
    std::vector<BoxRequest> Shown;

    int Show(QWidget*, const BoxRequest& request) override {
        Shown.push_back(request);
        if (Answers.empty())
            return 0;
        const int answer = Answers.front();
        Answers.pop_front();
        return answer;
    }

    QStringList Texts() const {
        QStringList texts;
        for (const BoxRequest& box : Shown)
            texts << box.Text;
        return texts;
    }
};

// Types a text into a widget key by key, any characters (QTest::keyClicks takes Latin-1 only), as an
// input method hands over each character it composed.
inline void TypeText(QWidget* widget, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text.mid(i, length), Qt::NoModifier);
        i += length - 1;
    }
}

// Closes every modal dialog still open, so that a test whose script went wrong fails instead of hanging.
inline void CloseStrayModals() {
    while (QWidget* modal = QApplication::activeModalWidget()) {
        auto* dialog = qobject_cast<QDialog*>(modal);
        if (!dialog)
            break;
        dialog->QDialog::done(QDialog::Rejected);
    }
}

// Acts on the next modal dialog of type T as soon as it is on screen, as a user would once it appears.
// When none appears within a few seconds, whatever is modal is closed and *missed is set.
template <class T> void WhenShown(std::function<void(T&)> act, bool* missed = nullptr) {
    auto* poll = new QTimer(qApp);
    auto ticks = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, ticks, act, missed] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            dialog && dialog->isVisible()) {
            poll->stop();
            poll->deleteLater();
            act(*dialog);
            return;
        }
        if (++*ticks > 2000) {
            poll->stop();
            poll->deleteLater();
            if (missed)
                *missed = true;
            CloseStrayModals();
        }
    });
    poll->start(5);
}

// Started before each test: a dialog left open longer than a test may take is closed and the test fails.
class HangGuard {
public:
    HangGuard() {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            hung_ = true;
            CloseStrayModals();
        });
    }
    void Start() {
        hung_ = false;
        timer_.start(20000);
    }
    // True when the guard had to close a dialog.
    bool Stop() {
        timer_.stop();
        return hung_;
    }

private:
    QTimer timer_;
    bool hung_ = false;
};
