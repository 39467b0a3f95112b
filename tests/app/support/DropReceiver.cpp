// A window of its own process that takes one drop and prints what it got:
// the page view's drag-out test starts it under the same X server. It prints
// "ready x y width height" (its place on the screen) once shown, then for the
// drop one "format <type>" line per type and "data <type> <text>" for the
// zidir type, and exits; without a drop it exits with 1 after 30 seconds.
#include "HelperWindow.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

class DropWindow : public QWidget
{
public:
    DropWindow() { setAcceptDrops(true); }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override { event->acceptProposedAction(); }
    void dragMoveEvent(QDragMoveEvent *event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent *event) override
    {
        const QMimeData *data = event->mimeData();
        for (const QString &format : data->formats())
            std::printf("format %s %lld\n", qPrintable(format), (long long)data->data(format).size());
        const QString zidir = QStringLiteral("hfquilo.clipboard.zidir3");
        if (data->hasFormat(zidir))
            std::printf("data %s %lld %s\n", qPrintable(zidir), (long long)data->data(zidir).size(), data->data(zidir).replace('\n', ' ').constData());
        std::fflush(stdout);
        event->acceptProposedAction();
        QTimer::singleShot(0, qApp, [] { QApplication::exit(0); });
    }
    void showEvent(QShowEvent *) override { AnnouncePlaceSoon(*this); }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    DropWindow window;
    window.setGeometry(720, 100, 280, 300);
    window.show();
    QTimer::singleShot(30000, &application, [] { QApplication::exit(1); });
    return QApplication::exec();
}
