#pragma once

class QApplication;
class QCoreApplication;
class QIcon;
class QLocale;
class QTranslator;

// What makes the program's windows part of the desktop: the launcher they
// belong to (the desktop file's id, which is also the windows' application id
// on Wayland), the program's icon on every window, and Qt's own texts (its
// dialogs' buttons and panels) in the user's language.
void JoinDesktop(QApplication &application);

// Where the desktop names no icon theme (Qt then keeps the bare "hicolor",
// which has no icons of file types), the system's default theme serves:
// "default", which the distribution points at its own. Its folders are
// found below the data folders of $XDG_DATA_DIRS. Main thread.
void UseSystemIconTheme();

// The program's icon at every size it is made in, compiled into the program.
QIcon ProgramIcon();

// Installs Qt's own translations for the locale from Qt's translations
// folder: the translator, the application's; null when there are none for
// the locale (Qt's texts stay English).
QTranslator *InstallQtTranslations(QCoreApplication &application, const QLocale &locale);
