// Makes COUNT large notebooks in the notebook folder of the current home and
// XDG folders and remembers them as open, as quitting would: the next start
// of the program reopens them all. For bench/quilo_launch.sh.
#include "BWKernel.h"
#include "BWPreferences.h"
#include "benchLargeNotebook.h"

#include "Core/fileSupport.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    // Notebooks and sections record the version of the program that wrote them.
    g_appVersionString = QStringLiteral(QUILO_VERSION);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 0;
    BWPreferences preferences;
    NBNotebookManager manager(preferences);
    if (!manager.identifyNotebookFolder())
        return 1;
    for (int index = 1; index <= count; ++index) {
        const QString path = NotebookFolderPath() + QStringLiteral("/Large %1.HFquilo3").arg(index);
        const std::shared_ptr<NBNotebook> made = MakeLargeNotebook(manager, path);
        if (!made) {
            std::fprintf(stderr, "can't make %s\n", qUtf8Printable(path));
            return 1;
        }
        made->prepareToClose(false);
        if (!manager.openNotebook(path, kNotebookTypeUser, false))
            return 1;
    }
    manager.rememberNotebooks();
    preferences.finishWriting();
    return 0;
}
