/*
 * Shows a frameless box with fixed positions, and paints its picture step by step from timers so
 * that the event loop keeps running. Showing fills in the icon and version and centres the box;
 * activation starts the drawing, which moves through sky, sea and moon by rearming a single-shot
 * timer. After the moon a repeating timer adds strokes until the box is hidden or activated again.
 * An event filter on the box and most of its widgets handles mouse input, telling clicks on the
 * link from drags of the window.
 */
#include "AboutDialog.h"

#include "AboutVersionText.h"
#include "DesignFont.h"
#include "SeaPicture.h"
#include "SeaView.h"
#include "platform/CodePage.h"
#include "platform/ProgramPaths.h"
#include "platform/VersionBlock.h"

#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr int PictureSize = 200;

QPixmap MakeLogo() {
    QPixmap logo(90, 34);
    // A new pixmap has undefined contents, and the rounded corners let this white show, matching
    // the panel behind it.
    logo.fill(Qt::white);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, 34);
    gradient.setColorAt(0, QColor(40, 80, 170));
    gradient.setColorAt(1, QColor(10, 30, 90));
    painter.setBrush(gradient);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(0.5, 0.5, 89, 33), 6, 6);
    painter.setPen(Qt::white);
    QFont font = DesignFont(14, true);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, 90, 34), Qt::AlignCenter, QStringLiteral("Harrowick"));
    return logo;
}

} // namespace

// Builds the widgets once. What depends on the program file is only filled in by FormShow, and the
// picture stays unset until the first activation.
TAboutBox::TAboutBox(QWidget* owner, const std::string& programFile)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint),
      programFile_(programFile.empty() ? ProgramFilePath() : programFile) {
    setFont(DesignFont());
    setFixedSize(494, 225);

    Panel1 = new QFrame(this);
    Panel1->setGeometry(0, 0, 494, 225);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setAutoFillBackground(true);
    // White as designed, in every theme: so the texts and the close button on it are dark in every
    // theme too, not the light ones of a dark palette.
    QPalette white = Panel1->palette();
    for (QPalette::ColorRole background : {QPalette::Window, QPalette::Button, QPalette::Base})
        white.setColor(background, Qt::white);
    // The disabled group is left out, so disabled text keeps the theme's colour.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        for (QPalette::ColorRole text : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            white.setColor(group, text, Qt::black);
    Panel1->setPalette(white);

    SeaViewImg = new SeaView(Panel1);
    SeaViewImg->setGeometry(12, 13, PictureSize, PictureSize);

    Image2 = new QLabel(Panel1);
    Image2->setGeometry(230, 17, 34, 34);
    Image2->setAlignment(Qt::AlignCenter);

    ApplicationNameLbl = new QLabel(Panel1);
    ApplicationNameLbl->setGeometry(269, 17, 222, 41);
    ApplicationNameLbl->setFont(DesignFont(14, true));
    ApplicationNameLbl->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    VersionLbl = new QLabel(Panel1);
    VersionLbl->setGeometry(271, 42, 219, 16);
    VersionLbl->setFont(DesignFont(12, true));

    Image1 = new QLabel(Panel1);
    Image1->setGeometry(307, 74, 90, 34);
    Image1->setPixmap(MakeLogo());
    Image1->setCursor(Qt::PointingHandCursor);

    HTTPLbl = new QLabel(QStringLiteral(SORVANE_MAKER_URL), Panel1);
    HTTPLbl->setGeometry(218, 110, 270, 14);
    HTTPLbl->setTextFormat(Qt::PlainText);
    HTTPLbl->setAlignment(Qt::AlignCenter);
    QFont linkFont = DesignFont();
    linkFont.setUnderline(true);
    HTTPLbl->setFont(linkFont);
    QPalette blue = HTTPLbl->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    HTTPLbl->setPalette(blue);
    HTTPLbl->setCursor(Qt::PointingHandCursor);

    SpeedButton1 = new QToolButton(Panel1);
    SpeedButton1->setGeometry(318, 187, 76, 26);
    SpeedButton1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    SpeedButton1->setText(QStringLiteral("关闭"));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    connect(SpeedButton1, &QToolButton::clicked, this, &TAboutBox::SpeedButton1Click);

    // Repeats every 10 ms once started, but is not started here: strokes belong on a finished
    // picture.
    Timer1 = new QTimer(this);
    Timer1->setInterval(10);
    connect(Timer1, &QTimer::timeout, this, &TAboutBox::Timer1Timer);

    // Single-shot, so each drawing step must start it again for the next one to happen.
    drawTmr_ = new QTimer(this);
    drawTmr_->setSingleShot(true);
    connect(drawTmr_, &QTimer::timeout, this, &TAboutBox::DrawNextPart);

    // Keys reach the box itself: nothing in it takes the focus.
    for (QWidget* control : findChildren<QWidget*>())
        control->setFocusPolicy(Qt::NoFocus);
    setFocusPolicy(Qt::StrongFocus);

    // The close button is missing from this list on purpose of function: the filter swallows mouse
    // presses, and the button needs its own to be clicked.
    for (QWidget* control : {static_cast<QWidget*>(this), static_cast<QWidget*>(Panel1),
                             static_cast<QWidget*>(ApplicationNameLbl), static_cast<QWidget*>(VersionLbl),
                             static_cast<QWidget*>(SeaViewImg), static_cast<QWidget*>(Image1),
                             static_cast<QWidget*>(HTTPLbl), static_cast<QWidget*>(Image2)})
        control->installEventFilter(this);

    // FormCreate
    ApplicationNameLbl->setText(QGuiApplication::applicationDisplayName());
    VersionLbl->clear();
}

void TAboutBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored; the box then keeps its position and texts.
    if (!event->spontaneous())
        FormShow();
}

void TAboutBox::FormShow() {
    QIcon icon = QGuiApplication::windowIcon();
    // An application without a window icon gets a stock one from the style instead of an empty
    // label.
    if (icon.isNull())
        icon = style()->standardIcon(QStyle::SP_DesktopIcon);
    Image2->setPixmap(icon.pixmap(32, 32));

    // Paths and version text are in the code page here, while QString is built from UTF-8.
    const QString version = QString::fromStdString(ToUtf8(FileVersionText(programFile_)));
    const QFileInfo file(QString::fromStdString(ToUtf8(programFile_)));
    VersionLbl->setText(AboutVersionText(version, file.lastModified()));
    // A drag left over from an earlier showing must not go on moving the box.
    drag_.Release();

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // Centred on the primary screen: at 1920 by 1080 with its origin at 0, the box of 494 by
        // 225 goes to 713, 427.
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
}

void TAboutBox::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // The event arrives on losing activation as well, so the active state is checked to react only
    // to gaining it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TAboutBox::FormActivate() {
    // Every activation starts the picture afresh; the strokes wait until sky, sea and moon are there.
    Timer1->stop();
    // The image's memory is uninitialised, so it is filled before rows are drawn one by one. The
    // phase and row are reset with it, because they describe how much of this very picture is
    // done.
    QImage picture(PictureSize, PictureSize, QImage::Format_RGB888);
    picture.fill(Qt::black);
    SeaViewImg->SetPicture(std::move(picture));
    phase_ = DrawPhase::Sky;
    row_ = 0;
    // Through the event loop first, so that the box is painted before the picture grows.
    drawTmr_->start(0);
}

// Does one small step per timer shot: one row of sky or sea, or the whole moon. SetPicture must
// have been called before, as FormActivate does, since the step draws straight into the view's
// image.
void TAboutBox::DrawNextPart() {
    QImage& picture = SeaViewImg->Picture();
    const int half = SeaHalfRows(picture.height());
    switch (phase_) {
    case DrawPhase::Sky:
        DrawSkyRow(picture, row_);
        // Sky and sea both count `half` rows with the same counter, so it goes back to 0 between
        // them.
        if (++row_ == half) {
            phase_ = DrawPhase::Sea;
            row_ = 0;
        }
        drawTmr_->start(0);
        break;
    case DrawPhase::Sea:
        DrawSeaRow(picture, row_);
        if (++row_ == half) {
            phase_ = DrawPhase::Moon;
            // The finished sea stands alone for 300 ms before the moon appears.
            drawTmr_->start(300);
        } else {
            drawTmr_->start(0);
        }
        break;
    case DrawPhase::Moon:
        DrawMoon(picture);
        // The phase is set before the signal goes out, so a connected slot runs with the drawing
        // already marked as complete. Strokes start only after the slots called directly have
        // returned.
        phase_ = DrawPhase::Done;
        SeaViewImg->update();
        emit PictureDrawn();
        Timer1->start();
        return;
    case DrawPhase::Idle:
    // No rearming here, so a shot that arrives in these phases ends the chain.
    case DrawPhase::Done:
        return;
    }
    SeaViewImg->update();
}

// The stroke goes into the same image and stays there, so strokes build up until the next
// activation replaces the picture.
void TAboutBox::Timer1Timer() {
    DrawSeaStroke(SeaViewImg->Picture(), NextSeaStroke(SeaRandom(), SeaViewImg->Picture().width()));
    SeaViewImg->update();
}

void TAboutBox::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // Hiding by the window system, such as minimising, does not count as closing, so the timers
    // are left as they are.
    if (!event->spontaneous())
        FormClose();
}

// Both timers have to stop, since either could be the running one depending on how far the drawing
// got. Idle makes DrawNextPart do nothing until an activation resets the phase.
void TAboutBox::FormClose() {
    Timer1->stop();
    drawTmr_->stop();
    phase_ = DrawPhase::Idle;
}

void TAboutBox::keyPressEvent(QKeyEvent* event) {
    // Esc closes; Enter and every other key do nothing.
    if (event->key() == Qt::Key_Escape)
        SpeedButton1Click();
    // Keys do not reach QDialog's own handler, which would act on Enter and Escape itself, nor go
    // on to a parent.
    event->accept();
}

void TAboutBox::SpeedButton1Click() {
    // Rejecting hides the dialog, and the hide event then stops the timers through FormClose.
    reject();
}

void TAboutBox::HTTPLblClick() {
    // An argument vector, never a shell: the address is passed on exactly as shown.
    QProcess::startDetached(QStringLiteral("xdg-open"), {HTTPLbl->text()});
}

// Returning true ends the handling of a mouse event here, so neither the watched widget nor its
// parents see it. Other kinds of event pass through untouched.
bool TAboutBox::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick)
        return QDialog::eventFilter(watched, event);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (watched == Image2)
        return true; // the icon does not react to the mouse, and does not drag
    if (watched == HTTPLbl || watched == Image1) {
        // Only a left press on the logo or the address arms the click, and both share the one
        // flag.
        if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton)
            linkPressed_ = true;
        if (type == QEvent::MouseButtonRelease) {
            // Qt keeps sending the mouse to the widget that was pressed, even outside it, so the
            // position decides: releasing elsewhere cancels the click. The flag is cleared before
            // the link is opened.
            const bool click = linkPressed_ && static_cast<QWidget*>(watched)->rect().contains(mouse->position().toPoint());
            linkPressed_ = false;
            if (click)
                HTTPLblClick();
        }
        return true;
    }
    switch (type) {
    case QEvent::MouseButtonPress:
        // Positions are relative to the widget that was pressed. The moves that follow come to
        // that same widget, so the two can be compared.
        drag_.Press(mouse->position().toPoint());
        break;
    case QEvent::MouseMove:
        drag_.Move(this, mouse->position().toPoint());
        break;
    case QEvent::MouseButtonRelease:
        drag_.Release();
        break;
    // A double click is swallowed without starting a drag.
    default:
        break;
    }
    return true;
}
