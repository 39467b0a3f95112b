/*
 * Gives the application its desktop file id, icon, Qt translations and icon theme. JoinDesktop
 * runs these steps in turn, and the others can be called by themselves. The same id names the
 * desktop file and the icon files.
 */
#include "OtherSources/desktopIntegration.h"

#include <QApplication>
#include <QDirIterator>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTranslator>

#include <memory>

namespace {

// The id of the desktop file that starts the program.
const QString kDesktopFileId = QStringLiteral("com.harrowfen.quilo");

} // namespace

QIcon ProgramIcon()
{
    QIcon icon;
    // The sizes the build made, ":/icons/<size>x<size>/apps/<id>.png".
    QDirIterator sizes(QStringLiteral(":/icons"), QDir::Dirs | QDir::NoDotAndDotDot);
    // Each folder directly below ":/icons" adds one file, so ":/icons/48x48" gives
    // ":/icons/48x48/apps/com.harrowfen.quilo.png".
    while (sizes.hasNext())
        icon.addFile(sizes.next() + QStringLiteral("/apps/") + kDesktopFileId + QStringLiteral(".png"));
    return icon;
}

QTranslator *InstallQtTranslations(QCoreApplication &application, const QLocale &locale)
{
    // The unique pointer deletes the translator on the failing path; on success release() leaves
    // it to its parent, the application.
    auto translator = std::make_unique<QTranslator>(&application);
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator.get()))
        return nullptr;
    return translator.release();
}

void JoinDesktop(QApplication &application)
{
    QGuiApplication::setDesktopFileName(kDesktopFileId);
    QApplication::setWindowIcon(ProgramIcon());
    InstallQtTranslations(application, QLocale());
    UseSystemIconTheme();
}

void UseSystemIconTheme()
{
    // The data folders are appended, so paths Qt already searches keep their precedence, and one
    // already listed isn't added twice.
    QStringList folders = QIcon::themeSearchPaths();
    for (const QString &data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString icons = data + QStringLiteral("/icons");
        if (!folders.contains(icons))
            folders.append(icons);
    }
    QIcon::setThemeSearchPaths(folders);
    const QString theme = QIcon::themeName();
    // Any other theme name is the desktop's choice and stays.
    if (theme.isEmpty() || theme == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("default"));
}
