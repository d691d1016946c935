#pragma once

#include <QDialog>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;

// The small fixed dialog of a sticky message: the message, a line, the box "不再显示这条消息" and
// "确定". It closes through OkBtn, Enter or the close box; its caller reads DontShowChk afterwards.
class TStickyForm : public QDialog {
    Q_OBJECT

public:
    explicit TStickyForm(QWidget* owner = nullptr);

    QLabel* Text;
    QFrame* Bevel1;
    QCheckBox* DontShowChk;
    QPushButton* OkBtn;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OkBtnClick();
};
