#pragma once

#include <QString>
#include <QStringList>

class QWidget;

enum class BoxKind { Plain, Warning, Error, Question };

// One modal message box: its caption, text and buttons, left to right.
struct BoxRequest {
    BoxKind Kind = BoxKind::Plain;
    QString Caption;
    QString Text;
    QStringList Buttons;
    int DefaultButton = 0;
    // The answer of the close box and Escape; -1 when the box can only be left by a button.
    int EscapeButton = -1;
};

// Every message box of the windows goes through this, so that the program shows real boxes and the
// window tests answer them from a script.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Shows the box modally and gives the index of the button that closed it.
    virtual int Show(QWidget* parent, const BoxRequest& request) = 0;
};
