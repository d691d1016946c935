#pragma once

class TSorvaneFrm;

// The keys of the main window and of the dialogs it made, beside the underlined letters of the menus:
// - in a grid, Enter or F2 is the page's 编辑 button, Insert its 添加 button (Delete is the grid's own);
//   the file list's Delete is its remove button;
// - F5 starts 查找替换; F1 opens the help topic of the current page, or of the dialog in front, and the
//   start page in any other window;
// - in the strings dialog Ctrl+Enter is 确定, and Ctrl+Tab goes from the find box to the replace box
//   (Ctrl+Shift+Tab back), since Tab is a character of the texts;
// - the editing dialogs open with the cursor in their first field, every time.
// Buttons are pressed through their click, so a key does nothing while its button is disabled.
void ApplyKeyboardRules(TSorvaneFrm& window);
