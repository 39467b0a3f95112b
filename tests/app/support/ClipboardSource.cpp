// A program of its own that owns the X clipboard with the flavours it is
// given, as another application's copy would: the arguments are pairs of a
// MIME type and the file whose bytes that type carries. It prints "ready" once
// it owns the clipboard and exits when another program takes it over, or after
// 30 seconds.
#include "HelperWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    if (arguments.isEmpty() || arguments.size() % 2 != 0)
        return 2;
    auto *data = new QMimeData;
    for (qsizetype i = 0; i < arguments.size(); i += 2) {
        QFile file(arguments[i + 1]);
        if (!file.open(QIODevice::ReadOnly))
            return 2;
        data->setData(arguments[i], file.readAll());
    }
    QClipboard *clipboard = QApplication::clipboard();
    clipboard->setMimeData(data);
    QObject::connect(clipboard, &QClipboard::dataChanged, &application, [clipboard] {
        if (!clipboard->ownsClipboard())
            QApplication::exit(0);
    });
    QTimer::singleShot(0, &application, [] {
        std::printf("ready\n");
        std::fflush(stdout);
    });
    QTimer::singleShot(30000, &application, [] { QApplication::exit(1); });
    return application.exec();
}
