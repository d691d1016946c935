#pragma once

#include <QImage>
#include <QWidget>

// Shows the About box's picture as it is being drawn.
class SeaView : public QWidget {
public:
    explicit SeaView(QWidget* parent = nullptr);

    QImage& Picture() { return picture_; }
    void SetPicture(QImage picture);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
};
