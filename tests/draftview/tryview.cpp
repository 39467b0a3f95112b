// Opens a text file of the engine's format (a package or a single XML file)
// in a text view, so that a person can try the engine by hand.
#include "DraftViewWindow.h"

#include "LBDraftScrollView.h"
#include "LBDraftView.h"
#include "document/document.h"
#include "host/lumaret.h"
#include "lumx/lumxKeys.h"
#include "lumx/lumxReader.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>

namespace {

// Exit statuses tell a script a wrong call (2) from a file that could not be opened or an engine
// that did not start (1).
constexpr int kExitUsage = 2;
constexpr int kExitUnreadable = 1;

void PrintError(const QString &message)
{
    std::fprintf(stderr, "%s\n", qUtf8Printable(message));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lumaret_tryview"));
    const QStringList arguments = QApplication::arguments();
    // The list holds the program's own name first, so a size of 2 means exactly one file was
    // given.
    if (arguments.size() != 2) {
        PrintError(QStringLiteral("usage: lumaret_tryview FILE (a .HFscrivo package or a single XML file)"));
        return kExitUsage;
    }
    const QString path = arguments.at(1);
    if (!QFileInfo::exists(path)) {
        PrintError(QStringLiteral("%1: no such file or folder").arg(path));
        return kExitUnreadable;
    }

    // The window is declared before the engine starts and is destroyed only when main returns,
    // after QuitLumaret. It is therefore closed by hand below, while the engine still runs.
    DraftViewWindow window;
    if (!FinitLumaret()) {
        PrintError(QStringLiteral("The text engine could not start."));
        return kExitUnreadable;
    }
    CreateLumaretXmlDecoder();
    int result = kExitUnreadable;
    {
        // The inner block ends this pointer's life before QuitLumaret is called.
        LumaretDocPtr contents = NewLumaretDoc(kDocClip);
        QString error;
        if (!contents || !ReadNativeFile(contents.get(), path, &error)) {
            // An empty error text, as when no document could be made at all, falls back to the
            // general message for damaged files.
            PrintError(QStringLiteral("%1: %2").arg(path, error.isEmpty() ? QString::fromUtf8(kDocumentDamagedMessage) : error));
        } else if (!window.show(std::move(contents), QSize(640, 480))) {
            PrintError(QStringLiteral("%1: cannot be shown").arg(path));
        } else {
            window.scrollView()->setWindowTitle(QFileInfo(path).fileName());
            // Runs until the application quits. The failing branches leave the result at
            // kExitUnreadable.
            result = application.exec();
        }
    }
    window.close();
    QuitLumaret();
    return result;
}
