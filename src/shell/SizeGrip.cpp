/*
 * Draws a sizing grip in the corner of a target widget and resizes the target's window from it,
 * working wholly through an event filter. Attaching and detaching are the hub: a change of target
 * or of the enabled state detaches first, changes the field, then attaches again, so the target's
 * mouse tracking is put back before the grip lets go. While attached, events pass from eventFilter
 * to TargetWindowProc, which keeps gripRect_ in the corner, paints over the target and handles the
 * mouse. The target can die first; its destroyed signal then clears the state.
 */
#include "SizeGrip.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QWindow>

namespace {

QColor Average(const QColor& a, const QColor& b) {
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

void Dot(QPainter& painter, int x, int y, const QColor& color) {
    painter.setPen(QPen(color, 0));
    painter.drawPoint(x, y);
}

} // namespace

TSizeGrip::TSizeGrip(QObject* owner) : QObject(owner) {
    if (auto* widget = qobject_cast<QWidget*>(owner))
        SetTargetControl(widget);
}

TSizeGrip::~TSizeGrip() {
    // Clearing the target below detaches from a widget that may outlive the grip, restoring its
    // tracking and cursor; the flag bars any new attachment meanwhile.
    destroying_ = true;
    SetTargetControl(nullptr);
}

void TSizeGrip::SetEnabled(bool enabled) {
    if (enabled == enabled_)
        return;
    // The same two calls serve both directions: AttachToTarget does nothing once enabled_ is
    // false, and DetachFromTarget nothing when not attached.
    DetachFromTarget();
    enabled_ = enabled;
    AttachToTarget();
}

void TSizeGrip::SetTargetControl(QWidget* target) {
    if (target == target_)
        return;
    // Otherwise the old target's later destruction would run TargetDestroyed and make the grip
    // forget its new target.
    if (targetDestroyed_)
        disconnect(targetDestroyed_);
    DetachFromTarget();
    target_ = target;
    AttachToTarget();
    if (target_)
        targetDestroyed_ = connect(target_, &QObject::destroyed, this, [this] { TargetDestroyed(); });
}

void TSizeGrip::SetStyle(TSizeGripStyle style) {
    if (style == style_)
        return;
    style_ = style;
    // Both styles fill the same square, so a repaint is enough and gripRect_ stands.
    InvalidateGrip();
}

void TSizeGrip::AttachToTarget() {
    if (attached_ || destroying_ || !target_ || !enabled_)
        return;
    target_->installEventFilter(this);
    // Hover over the corner shows the sizing cursor, which needs moves without a button held.
    targetHadMouseTracking_ = target_->hasMouseTracking();
    target_->setMouseTracking(true);
    attached_ = true;
    UpdateGrip();
}

void TSizeGrip::DetachFromTarget() {
    if (!attached_)
        return;
    attached_ = false;
    // Detaching in mid-drag ends the drag, as the release will no longer reach the filter.
    draggingByMouse_ = false;
    if (target_) {
        target_->removeEventFilter(this);
        target_->setMouseTracking(targetHadMouseTracking_);
        ShowResizeCursor(false);
        // Must come before gripRect_ is emptied: the old rectangle is what gets repainted to wipe
        // the grip off.
        InvalidateGrip();
    }
    gripRect_ = QRect();
}

void TSizeGrip::TargetDestroyed() {
    // The widget part of the target is gone already; only forget it.
    attached_ = false;
    draggingByMouse_ = false;
    cursorShown_ = false;
    target_ = nullptr;
    gripRect_ = QRect();
}

void TSizeGrip::UpdateGrip() {
    gripRect_ = GetGripRect();
    InvalidateGrip();
}

void TSizeGrip::InvalidateGrip() {
    // Qt paints every widget through its back buffer, so erasing and repainting just the corner is safe.
    if (target_ && gripRect_.isValid())
        target_->update(gripRect_);
}

QRect TSizeGrip::GetGripRect() const {
    if (!target_)
        return QRect();
    const QRect client = target_->rect();
    // QRect's right() and bottom() are the last pixels inside, hence the + 1. A 678 by 450 target
    // gives a square at (663, 435) whose last pixel is (677, 449).
    return QRect(client.right() + 1 - kGripSize, client.bottom() + 1 - kGripSize, kGripSize, kGripSize);
}

void TSizeGrip::PaintGrip(QPainter& painter, const QRect& rect) const {
    const QPalette& palette = target_->palette();
    const QColor highlight = palette.color(QPalette::Light);
    const QColor shadow = palette.color(QPalette::Dark);
    const QColor face = palette.color(target_->backgroundRole());
    const QColor middle = Average(face, shadow);
    const int right = rect.x() + rect.width();   // exclusive
    const int bottom = rect.y() + rect.height(); // exclusive

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (style_ == sgsClassic) {
        // Each line runs from (right - d, bottom - 1) up to the right and covers d pixels.
        const struct {
            QColor Color;
            // The distances interleave into three ribs, each shadow, middle, highlight from the
            // corner outwards, with the diagonals at 1, 5 and 9 left unpainted. The longest, 12,
            // stays within the 15 pixel square.
            int Distances[3];
        } lines[] = {{shadow, {2, 6, 10}}, {middle, {3, 7, 11}}, {highlight, {4, 8, 12}}};
        for (const auto& group : lines)
            for (int d : group.Distances)
                for (int i = 0; i < d; ++i)
                    Dot(painter, right - d + i, bottom - 1 - i, group.Color);
    } else {
        // Rows of one, two and three dots, four pixels apart, make a triangle against the corner.
        // Each dot has its shadow at the top left and its highlight at the bottom right, reaching
        // two pixels beyond its point, so the last column and row stay free.
        const QPoint dots[] = {{right - 4, bottom - 12}, {right - 8, bottom - 8}, {right - 4, bottom - 8},
                               {right - 12, bottom - 4}, {right - 8, bottom - 4}, {right - 4, bottom - 4}};
        for (const QPoint& p : dots) {
            Dot(painter, p.x(), p.y(), shadow);
            Dot(painter, p.x() + 1, p.y(), shadow);
            Dot(painter, p.x(), p.y() + 1, shadow);
            Dot(painter, p.x() + 1, p.y() + 1, middle);
            Dot(painter, p.x() + 2, p.y() + 1, highlight);
            Dot(painter, p.x() + 1, p.y() + 2, highlight);
            Dot(painter, p.x() + 2, p.y() + 2, highlight);
        }
    }
    painter.restore();
}

bool TSizeGrip::eventFilter(QObject* watched, QEvent* event) {
    if (!attached_ || !target_ || watched != target_)
        return false;
    return TargetWindowProc(event);
}

bool TSizeGrip::TargetWindowProc(QEvent* event) {
    switch (event->type()) {
    case QEvent::Resize:
        // The old corner is invalidated before the rectangle moves; if the target grew, the grip
        // would otherwise be left standing inside it.
        InvalidateGrip();
        UpdateGrip();
        return false;
    case QEvent::Paint: {
        if (paintingTarget_)
            return false; // the target's own painting, sent below
        // sendEvent passes through this filter again, and the flag lets that inner pass reach the
        // target. The grip thus lands on top of the finished painting, and returning true keeps
        // the target from painting a second time over it.
        paintingTarget_ = true;
        QCoreApplication::sendEvent(target_, event);
        paintingTarget_ = false;
        // Checked again because the target's own paint code ran in between and may have detached
        // the grip.
        if (target_ && attached_) {
            QPainter painter(target_);
            PaintGrip(painter, gripRect_);
        }
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !gripRect_.contains(mouse->position().toPoint()))
            return false;
        return StartResize(mouse->globalPosition().toPoint());
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (draggingByMouse_) {
            // Measured from the press in global coordinates, not from the last move, so steps
            // don't add up errors. From 678 by 450, a mouse 20 right and 10 up of the press asks
            // for 698 by 440.
            const QPoint moved = mouse->globalPosition().toPoint() - dragStart_;
            target_->window()->resize(dragStartSize_ + QSize(moved.x(), moved.y()));
            return true;
        }
        ShowResizeCursor(gripRect_.contains(mouse->position().toPoint()));
        return false;
    }
    case QEvent::MouseButtonRelease:
        if (draggingByMouse_) {
            draggingByMouse_ = false;
            return true;
        }
        return false;
    case QEvent::Leave:
        ShowResizeCursor(false);
        return false;
    default:
        return false;
    }
}

// Returns true either way, so the target never sees the press. After a system resize starts,
// draggingByMouse_ stays false and the move and release branches leave the size alone.
bool TSizeGrip::StartResize(const QPoint& globalPosition) {
    QWidget* window = target_->window();
    // The window system resizes best where it offers to; otherwise the grip follows the mouse itself.
    if (QWindow* handle = window->windowHandle())
        if (handle->startSystemResize(Qt::RightEdge | Qt::BottomEdge))
            return true;
    draggingByMouse_ = true;
    dragStart_ = globalPosition;
    dragStartSize_ = window->size();
    return true;
}

void TSizeGrip::ShowResizeCursor(bool inside) {
    // Acts only on a change, so moves within the corner don't set the cursor again, and it is
    // unset only after the grip has set it.
    if (inside == cursorShown_ || !target_)
        return;
    cursorShown_ = inside;
    if (inside)
        target_->setCursor(Qt::SizeFDiagCursor);
    else
        target_->unsetCursor();
}
