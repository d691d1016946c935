#pragma once

#include "MessageBoxes.h"

// Message boxes as the program shows them, with QMessageBox.
class QtMessageBoxes : public MessageBoxes {
public:
    int Show(QWidget* parent, const BoxRequest& request) override;
};
