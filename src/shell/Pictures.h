#pragma once

#include <QIcon>

// The small pictures of the menu items, the tool bar and the help buttons, drawn by the program
// itself (16 by 16 pixels).
enum class Picture { New, Wizard, SimpleReplace, Open, Save, FindReplace, Help, About, Exit, Preview, Undo };

QIcon PictureIcon(Picture picture);
