#pragma once

#include "engine/ProgressWindow.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>

class QCloseEvent;
class QLabel;
class QProgressBar;
class QPushButton;
class QShowEvent;

// The form of the progress window: 320 by 33 pixels of client area, a dialog border without title-bar
// buttons, on top of other windows, centred on the screen. The user cannot close it; the stop button
// only hides it.
class TThermoWnd : public QWidget {
public:
    TThermoWnd();

    QProgressBar* Gauge1;
    QLabel* Label1;
    QPushButton* CancelBtn;

protected:
    void closeEvent(QCloseEvent* event) override;
};

// The progress window of a long operation on the user-interface thread. The operation shows a line per
// step (SetMessage, which lets window messages through, so that a click on "停止" is taken then),
// looks at Cancelled at its own checkpoints, and calls Finish on every way out. While a modal question is
// open it stays clear of it (on top of every window, it would cover the question's text or buttons) and
// shows "停止" disabled, since the question blocks it.
class TProgressDialog : public TThermoWnd, public ProgressWindow {
public:
    // Options 0, caption "请稍候...", MinimumShowTime 1250; not shown. The program itself always uses
    // CreateWithOptions.
    explicit TProgressDialog(QWidget* owner);
    ~TProgressDialog() override;

    // Shows a progress window for mainWindow (ProgressOption bits; caption in the code page). Unless
    // KeepMainEnabled is among the options, the main window is disabled until the window is finished.
    static std::unique_ptr<TProgressDialog> CreateWithOptions(QWidget* mainWindow, int options,
                                                              const std::string& caption);

    void SetMessage(const std::string& text) override;
    // Waits until the window has been shown for MinimumShowTime milliseconds, then closes it and gives
    // the main window back its enabled state.
    void Finish() override;
    bool Cancelled() const override { return cancelled_; }

    // The stop button: the operation is to stop; the main window is enabled at once and this one hidden.
    void CancelBtn2Click();

    int MinimumShowTime = 0;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TProgressDialog(QWidget* mainWindow, int options);
    void RestoreMainWindow();
    void QuestionsChanged();
    // Moves the window beside the open questions where it covers one; hides it while none leaves room.
    void KeepClearOfQuestions();

    QPointer<QWidget> mainWindow_;
    int options_ = 0;
    bool mainWasEnabled_ = true;
    bool mainRestored_ = false;
    std::uint32_t shownAt_ = 0;
    bool cancelled_ = false;
    bool finished_ = false;
    QList<QPointer<QWidget>> questions_; // the modal windows open now, the latest last
    bool hiddenForQuestion_ = false;
};

// The millisecond tick count of the system, as a 32-bit number that wraps.
std::uint32_t TickCount();
