/*
 * Paints each Picture with vector shapes on a transparent 16 by 16 pixmap and returns it as an
 * icon. PictureIcon prepares the painter, and Draw picks the shapes, sharing helpers for the page,
 * text lines, star, round sign and arrow. Shapes painted later cover earlier ones, so the order
 * inside a case matters. Pens and brushes stay set on the painter from one step to the next, so a
 * step sets whatever it needs changed.
 */
#include "Pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <numbers>

namespace {

constexpr int kSize = 16;

const QColor kOutline(80, 80, 80);
const QColor kPaper(255, 255, 255);
const QColor kFolder(240, 196, 72);
const QColor kFolderDark(184, 134, 24);
const QColor kBlue(40, 96, 184);
const QColor kRed(196, 48, 40);
const QColor kGreen(40, 150, 60);

// A sheet of paper with a folded corner, the base of several pictures.
void DrawPage(QPainter& p, const QRectF& r) {
    QPainterPath sheet;
    // The corner is cut by 4 units both ways; the two lines drawn last form the crease. For the
    // New page, right 13.5 and top 0.5, the cut runs from (9.5, 0.5) to (13.5, 4.5).
    const qreal fold = 4;
    sheet.moveTo(r.left(), r.top());
    sheet.lineTo(r.right() - fold, r.top());
    sheet.lineTo(r.right(), r.top() + fold);
    sheet.lineTo(r.right(), r.bottom());
    sheet.lineTo(r.left(), r.bottom());
    sheet.closeSubpath();
    p.setPen(QPen(kOutline, 1));
    p.setBrush(kPaper);
    p.drawPath(sheet);
    p.drawLine(QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold));
    p.drawLine(QPointF(r.right() - fold, r.top() + fold), QPointF(r.right(), r.top() + fold));
}

// Lines stand 2 units apart, so three lines from 6.5 lie at 6.5, 8.5 and 10.5. The half
// coordinates centre a 1 unit pen on a pixel row, which keeps the lines sharp under antialiasing.
void DrawTextLines(QPainter& p, qreal left, qreal top, qreal width, int count) {
    p.setPen(QPen(QColor(150, 150, 150), 1));
    for (int i = 0; i < count; ++i)
        p.drawLine(QPointF(left, top + 2 * i), QPointF(left + width, top + 2 * i));
}

void DrawStar(QPainter& p, QPointF centre, qreal outer, qreal inner, const QColor& colour) {
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        const qreal radius = i % 2 == 0 ? outer : inner;
        // Ten points, 36 degrees apart, alternate between the outer and inner radius. The start at
        // -90 degrees points up because y grows downwards: with centre (11.5, 11.5) and outer
        // radius 4.5, the first tip is at (11.5, 7).
        const qreal angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        const QPointF point(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
        if (i == 0)
            star.moveTo(point);
        else
            star.lineTo(point);
    }
    star.closeSubpath();
    p.setPen(QPen(colour.darker(140), 0.8));
    p.setBrush(colour);
    p.drawPath(star);
}

void DrawRoundSign(QPainter& p, const QString& letter) {
    p.setPen(QPen(kBlue.darker(130), 1));
    p.setBrush(kBlue);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    QFont font;
    // A pixel size keeps the letter in proportion to the 13 unit circle whatever the screen's
    // resolution.
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(1.5, 1.5, 13, 13), Qt::AlignCenter, letter);
}

// The two points must differ, since their distance is the divisor that gives the unit direction.
void DrawArrow(QPainter& p, QPointF from, QPointF to, const QColor& colour) {
    p.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
    const QPointF direction = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
    const QPointF normal(-direction.y(), direction.x());
    QPolygonF head;
    // The tip lies 1.5 beyond the end point and the base 2.5 behind it, 2.5 to either side. An
    // arrow from (8, 8) to (14, 8) has its tip at (15.5, 8) and its base corners at (11.5, 10.5)
    // and (11.5, 5.5).
    head << to + direction * 1.5 << to - direction * 2.5 + normal * 2.5
         << to - direction * 2.5 - normal * 2.5;
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(head);
}

void Draw(QPainter& p, Picture picture) {
    switch (picture) {
    case Picture::New:
        DrawPage(p, QRectF(2.5, 0.5, 11, 15));
        break;
    case Picture::Wizard:
        DrawPage(p, QRectF(1.5, 0.5, 11, 15));
        DrawTextLines(p, 3.5, 6.5, 6, 3);
        DrawStar(p, QPointF(11.5, 11.5), 4.5, 2, QColor(250, 200, 40));
        break;
    case Picture::SimpleReplace:
        DrawPage(p, QRectF(1.5, 0.5, 11, 15));
        DrawTextLines(p, 3.5, 4.5, 7, 5);
        DrawArrow(p, QPointF(6, 12), QPointF(13.5, 12), kGreen);
        break;
    case Picture::Open: {
        p.setPen(QPen(kFolderDark, 1));
        p.setBrush(kFolder.darker(110));
        p.drawRect(QRectF(0.5, 3.5, 12, 10));
        p.drawRect(QRectF(0.5, 2.5, 5, 2));
        QPolygonF flap;
        // The slanted front is painted over the darker back, which stays visible above and beside
        // it.
        flap << QPointF(3, 6.5) << QPointF(15.5, 6.5) << QPointF(13, 13.5) << QPointF(0.5, 13.5);
        p.setBrush(kFolder);
        p.drawPolygon(flap);
        break;
    }
    case Picture::Save:
        p.setPen(QPen(kBlue.darker(150), 1));
        p.setBrush(kBlue);
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(kPaper);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(4.5, 9.5, 7, 5));
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue.darker(150));
        p.drawRect(QRectF(9, 2.5, 1.5, 3));
        break;
    case Picture::FindReplace:
        DrawPage(p, QRectF(0.5, 0.5, 10, 13));
        DrawTextLines(p, 2.5, 4.5, 5, 4);
        p.setPen(QPen(QColor(60, 60, 60), 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(11.5, 11.5), QPointF(14.5, 14.5));
        p.setPen(QPen(kOutline, 1.2));
        // The lens is slightly transparent, so the page and its lines show through; it also covers
        // the inner end of the handle.
        p.setBrush(QColor(190, 220, 250, 220));
        p.drawEllipse(QPointF(9, 9), 3.6, 3.6);
        break;
    case Picture::Help:
        DrawRoundSign(p, QStringLiteral("?"));
        break;
    case Picture::About:
        DrawRoundSign(p, QStringLiteral("i"));
        break;
    case Picture::Exit:
        p.setPen(QPen(QColor(120, 80, 40), 1));
        p.setBrush(QColor(170, 120, 70));
        p.drawRect(QRectF(1.5, 1.5, 8, 13));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(250, 220, 100));
        p.drawEllipse(QPointF(7.5, 8.5), 0.9, 0.9);
        DrawArrow(p, QPointF(8, 8), QPointF(14, 8), kRed);
        break;
    case Picture::Preview:
        DrawPage(p, QRectF(0.5, 0.5, 11, 14));
        DrawTextLines(p, 2.5, 4.5, 6, 3);
        p.setPen(QPen(kBlue.darker(130), 1));
        p.setBrush(kPaper);
        p.drawEllipse(QPointF(10, 11), 5.5, 3.2);
        p.setBrush(kBlue);
        p.drawEllipse(QPointF(10, 11), 1.8, 1.8);
        break;
    case Picture::Undo: {
        p.setPen(QPen(kBlue, 2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. This
        // one starts at the top and runs 250 degrees clockwise, ending on the left a little below
        // the middle; the arrow head fills the gap at the upper left.
        p.drawArc(QRectF(3, 3.5, 11, 10), 90 * 16, -250 * 16);
        QPolygonF head;
        head << QPointF(1, 6) << QPointF(6.5, 2.5) << QPointF(6.5, 8.5);
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawPolygon(head);
        break;
    }
    }
}

} // namespace

QIcon PictureIcon(Picture picture) {
    QPixmap pixmap(kSize, kSize);
    // A new pixmap has undefined contents, so it must be cleared before anything is painted.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    Draw(painter, picture);
    // Painting has to be finished before the icon takes the pixmap.
    painter.end();
    return QIcon(pixmap);
}
