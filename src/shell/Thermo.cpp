/*
 * Keeps a small window on top during a long operation and tracks the modal windows that open
 * meanwhile. CreateWithOptions disables the main window and shows the progress window; SetMessage
 * then pumps messages, which is when a click can set cancelled_, and Finish or the destructor
 * gives the main window its state back. An application-wide event filter feeds questions_, and
 * that list decides whether the window stays, moves aside or hides. The flags cancelled_ and
 * finished_ stop it from coming back once it is over.
 */
#include "Thermo.h"

#include "MainCaption.h"
#include "MessagePump.h"
#include "guidance/WindowPlacement.h"
#include "platform/CodePage.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <optional>

namespace {
constexpr std::size_t kMessageLength = 255;
constexpr int kPlainMinimumShowTime = 1250;
} // namespace

// The cast drops the high bits, so the count wraps after 2^32 ms, about 49.7 days; compare two
// counts by their difference, not by size.
std::uint32_t TickCount() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

TThermoWnd::TThermoWnd()
    : QWidget(nullptr,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
    setFixedSize(320, 33);

    Gauge1 = new QProgressBar(this);
    Gauge1->setGeometry(4, 4, 228, 25);
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    Gauge1->setTextVisible(false);

    Label1 = new QLabel(this);
    Label1->setGeometry(4, 5, 225, 22);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    // Plain text keeps a message holding angle brackets from being read as markup.
    Label1->setTextFormat(Qt::PlainText);
    Label1->setWordWrap(false);
    Label1->hide();

    CancelBtn = new QPushButton(QStringLiteral("停止"), this);
    CancelBtn->setGeometry(241, 4, 75, 25);
}

void TThermoWnd::closeEvent(QCloseEvent* event) {
    // Ignoring the event leaves the window open whoever asks for the close; the code here takes it
    // away with hide().
    event->ignore();
}

TProgressDialog::TProgressDialog(QWidget* owner) : TProgressDialog(owner, 0) {
    setWindowTitle(QStringLiteral("请稍候..."));
    MinimumShowTime = kPlainMinimumShowTime;
}

TProgressDialog::TProgressDialog(QWidget* mainWindow, int options)
    : mainWindow_(mainWindow), options_(options) {
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtn2Click(); });
    if (options_ & ProgressOption::TextInsteadOfGauge) {
        Gauge1->hide();
        Label1->show();
    }
    // Read before CreateWithOptions disables the main window, otherwise the restored state would
    // be "disabled".
    mainWasEnabled_ = mainWindow_ ? mainWindow_->isEnabled() : true;
    // On the application object the filter sees the events of every window, including questions
    // opened by other code. Qt removes it when this object is destroyed.
    QCoreApplication::instance()->installEventFilter(this);
}

std::unique_ptr<TProgressDialog> TProgressDialog::CreateWithOptions(QWidget* mainWindow, int options,
                                                                    const std::string& caption) {
    std::unique_ptr<TProgressDialog> dialog(new TProgressDialog(mainWindow, options));
    if (!(options & ProgressOption::KeepMainEnabled) && mainWindow)
        mainWindow->setEnabled(false);
    dialog->setWindowTitle(QString::fromStdString(ToUtf8(caption)));

    if (QScreen* screen = QGuiApplication::primaryScreen())
        dialog->move(screen->availableGeometry().center() - dialog->rect().center());
    if (mainWindow && mainWindow->windowHandle()) {
        // winId() forces the native window into being; until then windowHandle() is null.
        dialog->winId();
        dialog->windowHandle()->setTransientParent(mainWindow->windowHandle());
    }
    dialog->show();
    // Lets the window appear before the caller starts work that may block the event loop.
    PumpPendingMessagesNow();
    return dialog;
}

TProgressDialog::~TProgressDialog() {
    // Covers a way out without Finish; after Finish it does nothing.
    RestoreMainWindow();
}

void TProgressDialog::SetMessage(const std::string& text) {
    Label1->setText(QString::fromStdString(ToUtf8(CutWithoutSplitting(text, kMessageLength))));
    PumpPendingMessages();
}

void TProgressDialog::Finish() {
    const std::uint32_t until = shownAt_ + static_cast<std::uint32_t>(MinimumShowTime);
    // As the tick count was read: a sum beyond the signed range means no wait.
    if (static_cast<std::int32_t>(until) >= 0) {
        // Shown at 10000 with a minimum of 1250, until is 11250; at tick 10400 there are 850 ms
        // left. Read as signed, a moment already past gives a negative number and no wait. The
        // local event loop keeps windows responsive meanwhile.
        const auto remaining = static_cast<std::int32_t>(until - TickCount());
        if (remaining > 0) {
            QEventLoop waiting;
            QTimer::singleShot(remaining, &waiting, &QEventLoop::quit);
            waiting.exec();
        }
    }
    // Set before hiding, so that a question closing later cannot show the window again.
    finished_ = true;
    hide();
    RestoreMainWindow();
}

void TProgressDialog::CancelBtn2Click() {
    cancelled_ = true;
    if (!(options_ & ProgressOption::KeepMainEnabled) && mainWindow_)
        mainWindow_->setEnabled(true);
    hide();
    PumpPendingMessagesNow();
}

void TProgressDialog::showEvent(QShowEvent* event) {
    TThermoWnd::showEvent(event);
    shownAt_ = TickCount();
}

bool TProgressDialog::eventFilter(QObject* watched, QEvent* event) {
    // The widget check has to precede the cast below. The filter only observes: it returns false
    // on every path, so no event is withheld from its receiver.
    if (!watched->isWidgetType() || watched == this)
        return false;
    auto* window = static_cast<QWidget*>(watched);
    if (!window->isWindow())
        return false;
    switch (event->type()) {
    case QEvent::Show:
        // A window shown twice is listed once.
        if (window->isModal() && !questions_.contains(window)) {
            questions_.append(window);
            QuestionsChanged();
        }
        break;
    case QEvent::Hide:
        if (questions_.removeAll(window) > 0)
            QuestionsChanged();
        break;
    case QEvent::Move:
    case QEvent::Resize:
        if (questions_.contains(window))
            KeepClearOfQuestions();
        break;
    default:
        break;
    }
    return false;
}

void TProgressDialog::QuestionsChanged() {
    // A QPointer turns null when its window is destroyed; such entries would keep the stop button
    // disabled.
    questions_.removeAll(nullptr);
    CancelBtn->setEnabled(questions_.isEmpty());
    if (questions_.isEmpty()) {
        if (hiddenForQuestion_ && !cancelled_ && !finished_)
            show();
        hiddenForQuestion_ = false;
        return;
    }
    KeepClearOfQuestions();
}

void TProgressDialog::KeepClearOfQuestions() {
    if (cancelled_ || finished_ || questions_.isEmpty())
        return;
    QList<QRect> covered;
    for (const QPointer<QWidget>& question : questions_)
        if (question)
            covered << ExpectedFrameGeometry(*question);
    const QRect frame = ExpectedFrameGeometry(*this);
    // A visible window that covers nothing stays put. A hidden one goes on, since a moved or
    // resized question may have left room for it.
    if (!hiddenForQuestion_ &&
        std::none_of(covered.begin(), covered.end(), [&](const QRect& q) { return q.intersects(frame); }))
        return;
    const QScreen* screen = questions_.last() ? questions_.last()->screen() : this->screen();
    const std::optional<QPoint> place =
        screen ? PlaceClearOf(frame.size(), covered, screen->availableGeometry()) : std::nullopt;
    if (!place) {
        hiddenForQuestion_ = true;
        hide();
        return;
    }
    // Moved before it is shown, so it does not reappear over the question.
    MoveFrameTo(*this, *place);
    if (hiddenForQuestion_) {
        hiddenForQuestion_ = false;
        show();
    }
}

void TProgressDialog::RestoreMainWindow() {
    // Only the first call acts, so the destructor does not undo an enabled state set by others
    // after Finish.
    if (mainRestored_)
        return;
    mainRestored_ = true;
    if (!(options_ & ProgressOption::KeepMainEnabled) && mainWindow_)
        mainWindow_->setEnabled(mainWasEnabled_);
}
