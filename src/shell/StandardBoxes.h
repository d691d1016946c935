#pragma once

#include <string>

class MessageBoxes;
class QWidget;

// The boxes of the program's conventions. Texts are in the code page.

// A plain message captioned with the application title, with the one button "确定".
void ShowPlainMessage(MessageBoxes& boxes, QWidget* parent, const std::string& title,
                      const std::string& text);

// An error reported by a service, captioned with the application title; a full stop is added to the text
// unless it already ends in one or in a character that sorts before it.
void ShowErrorBox(MessageBoxes& boxes, QWidget* parent, const std::string& title, const std::string& text);

enum class Confirmation { Yes, No, Cancel };

// A question captioned "确认" with "是(&Y)" and "否(&N)", and "取消" when cancelling is offered.
// Closing the box answers Cancel when that button is there and No otherwise.
Confirmation AskConfirmation(MessageBoxes& boxes, QWidget* parent, const std::string& text, bool withCancel);
