#pragma once

class QApplication;

// What makes the program one of the desktop's own, set once the application object exists and before
// any window: Qt's own dialogs, buttons and context menus in Simplified Chinese like the rest of the
// program; the program's icon on every window; the name of its desktop entry, by which the desktop ties
// the windows to the launcher; no settings file of Qt's own (the program's store is its only stored
// state); the focus ring.
void PrepareDesktopSession(QApplication& application);

// The same parts one by one, for the tests.
bool LoadQtTranslation(QApplication& application);
void KeepQtSettingsUnwritten();
void SetProgramIcon(QApplication& application);
