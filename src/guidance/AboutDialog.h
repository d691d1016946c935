#pragma once

#include "WindowDrag.h"

#include <QDialog>
#include <QImage>

#include <string>

class QFrame;
class QLabel;
class QTimer;
class QToolButton;
class SeaView;

// The About box: the program's name, icon and version beside an animated moonlit sea, and a link to
// the maker's web site. Made for one showing, modal, and destroyed after it closes.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    // The version is read from programFile (code page); empty means the running program's own file.
    explicit TAboutBox(QWidget* owner, const std::string& programFile = {});

    void HTTPLblClick();
    void SpeedButton1Click();
    void Timer1Timer();

    QFrame* Panel1;
    SeaView* SeaViewImg;
    QLabel* Image2;
    QLabel* ApplicationNameLbl;
    QLabel* VersionLbl;
    QLabel* Image1;
    QLabel* HTTPLbl;
    QToolButton* SpeedButton1;
    QTimer* Timer1;

signals:
    // The sky, the sea and the moon are complete; the strokes start right after this.
    void PictureDrawn();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class DrawPhase { Idle, Sky, Sea, Moon, Done };

    void FormShow();
    void FormActivate();
    void FormClose();
    void DrawNextPart();

    std::string programFile_;
    WindowDrag drag_;
    bool linkPressed_ = false;
    QTimer* drawTmr_;
    DrawPhase phase_ = DrawPhase::Idle;
    int row_ = 0;
};
