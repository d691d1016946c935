#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

class QEvent;
class QPainter;

// The ribbed bottom-right corner by which a window is dragged larger or smaller. It owns no widget of
// its own: it watches its target's events, paints the grip after the target has painted itself, and
// turns a press in the corner into a resize of the target's window.
class TSizeGrip : public QObject {
    Q_OBJECT
public:
    enum TSizeGripStyle { sgsClassic = 0, sgsWinXP = 1 };
    Q_ENUM(TSizeGripStyle)

private:
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(QWidget* TargetControl READ TargetControl WRITE SetTargetControl)
    Q_PROPERTY(TSizeGripStyle Style READ Style WRITE SetStyle)

public:
    static constexpr int kGripSize = 15;

    // An owner that is a widget becomes the target.
    explicit TSizeGrip(QObject* owner);
    ~TSizeGrip() override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    QWidget* TargetControl() const { return target_; }
    void SetTargetControl(QWidget* target);
    TSizeGripStyle Style() const { return style_; }
    void SetStyle(TSizeGripStyle style);

    bool Attached() const { return attached_; }
    // In the target's client coordinates; empty while detached.
    QRect GripRect() const { return gripRect_; }

    void UpdateGrip();
    void InvalidateGrip();

protected:
    virtual QRect GetGripRect() const;
    // Draws the grip of the present style into rect (its right and bottom edges being the corner).
    virtual void PaintGrip(QPainter& painter, const QRect& rect) const;
    // The target's events while attached; true when the grip has dealt with one in full.
    virtual bool TargetWindowProc(QEvent* event);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AttachToTarget();
    void DetachFromTarget();
    void TargetDestroyed();
    bool StartResize(const QPoint& globalPosition);
    void ShowResizeCursor(bool inside);

    bool enabled_ = true;
    TSizeGripStyle style_ = sgsClassic;
    QPointer<QWidget> target_;
    QMetaObject::Connection targetDestroyed_;
    QRect gripRect_;
    bool attached_ = false;
    bool destroying_ = false;

    bool targetHadMouseTracking_ = false;
    bool cursorShown_ = false;
    bool paintingTarget_ = false;
    bool draggingByMouse_ = false;
    QPoint dragStart_;
    QSize dragStartSize_;
};
