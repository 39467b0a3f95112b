// A window of its own process that starts one drag when it is pressed: the
// page view's drop test starts it under the same X server and drags from it
// onto the page with xdotool. The arguments are what the drag carries: files
// by their paths, or "--text" and a text. It prints "ready x y width height"
// (its place on the screen) once shown, "dropped <action>" when the drag has
// ended, and exits 3 seconds later; without a drag it exits with 1 after 30
// seconds.
#include "HelperWindow.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

class DragWindow : public QWidget
{
public:
    explicit DragWindow(QStringList carried) : m_carried(std::move(carried)) {}

protected:
    void mousePressEvent(QMouseEvent *) override { m_pressed = true; }
    void mouseMoveEvent(QMouseEvent *) override
    {
        if (!m_pressed)
            return;
        m_pressed = false;
        auto *data = new QMimeData;
        if (m_carried.size() == 2 && m_carried.first() == QLatin1String("--text")) {
            data->setText(m_carried.last());
        } else {
            QList<QUrl> urls;
            for (const QString &path : std::as_const(m_carried))
                urls.append(QUrl::fromLocalFile(path));
            data->setUrls(urls);
        }
        auto *drag = new QDrag(this);
        drag->setMimeData(data);
        const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
        std::printf("dropped %d\n", int(action));
        std::fflush(stdout);
        // The receiver asks for the data after the drop: the program serves
        // it a while longer.
        QTimer::singleShot(3000, qApp, [] { QApplication::exit(0); });
    }
    void showEvent(QShowEvent *) override { AnnouncePlaceSoon(*this); }

private:
    QStringList m_carried;
    bool m_pressed = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    DragWindow window(QApplication::arguments().mid(1));
    window.setGeometry(760, 100, 220, 200);
    window.show();
    QTimer::singleShot(30000, &application, [] { QApplication::exit(1); });
    return QApplication::exec();
}
