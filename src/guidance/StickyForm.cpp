/*
 * Lays out a message dialog at fixed positions: the text, a sunken line, the check box and the
 * button below it. The caller fills in the text and runs the dialog. Each showing places the
 * window before the base class handles the event, and the button does no more than accept, so the
 * check box keeps its state for the caller to read.
 */
#include "StickyForm.h"

#include "DesignFont.h"
#include "WindowPlacement.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

TStickyForm::TStickyForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("StickyForm"));
    setWindowTitle(QStringLiteral("信息"));
    setFont(DesignFont(12));
    setFixedSize(397, 125);

    Text = new QLabel(this);
    Text->setObjectName(QStringLiteral("Text"));
    // Plain text, so a message holding < or & appears as it was written.
    Text->setTextFormat(Qt::PlainText);
    Text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Text->setWordWrap(true);
    Text->setGeometry(8, 8, 383, 51);

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setGeometry(7, 66, 384, 2);

    DontShowChk = new QCheckBox(QStringLiteral("不再显示这条消息"), this);
    DontShowChk->setObjectName(QStringLiteral("DontShowChk"));
    DontShowChk->setGeometry(8, 75, 240, 17);

    OkBtn = new QPushButton(QStringLiteral("确定"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setGeometry(161, 95, 75, 25);
    OkBtn->setDefault(true);
    connect(OkBtn, &QPushButton::clicked, this, &TStickyForm::OkBtnClick);
}

void TStickyForm::showEvent(QShowEvent* event) {
    // Centred on the screen, not over its owner.
    CentreWindow(*this, nullptr);
    QDialog::showEvent(event);
}

void TStickyForm::OkBtnClick() {
    accept();
}
