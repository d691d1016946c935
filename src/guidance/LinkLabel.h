#pragma once

#include <QLabel>

// A label that acts as a link: blue (or a link colour readable on a dark theme), bold and underlined
// with the hand cursor while enabled,
// greyed and deaf to the mouse while disabled.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit LinkLabel(const QString& text, QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};
