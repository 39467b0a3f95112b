// A window with the notebook's default tools, for trying the toolbar under a
// real X server: clicks, the context menu, zooming, two windows of one kind.
// It prints what reaches it on standard output, one line each.
//
//   bwtoolbar_trywindow [--dark] [--two]

#include "../ToolbarFixture.h"

#include "bwAppearance.h"

#include <QApplication>
#include <QEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <cstdio>

namespace {

void Say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

} // namespace

// The focused widget, answering the icons' actions.
class ActionLog : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit ActionLog(QWidget *parent) : QPlainTextEdit(parent) {}

public Q_SLOTS:
    void pagePicker(QObject *) { heard(QStringLiteral("pagePicker")); }
    void snapToGrid(QObject *) { heard(QStringLiteral("snapToGrid")); }
    void showFonts(QObject *) { heard(QStringLiteral("showFonts")); }
    void showColors(QObject *) { heard(QStringLiteral("showColors")); }
    void changeHighlight(QObject *) { heard(QStringLiteral("changeHighlight")); }
    void activateBrush(QObject *) { heard(QStringLiteral("activateBrush")); }
    void toggleRuler(QObject *) { heard(QStringLiteral("toggleRuler")); }
    void applyLastTag(QObject *) { heard(QStringLiteral("applyLastTag")); }
    void printNotebook(QObject *) { heard(QStringLiteral("printNotebook")); }

private:
    void heard(const QString &action)
    {
        appendPlainText(action);
        Say(QStringLiteral("action %1").arg(action));
    }
};

// Reports its maximised state and its bar's mode as they change.
class TryWindow : public QWidget
{
public:
    TryWindow(toolbar_fixture::Source &source, const QString &title)
    {
        setWindowTitle(title);
        resize(1100, 400);
        toolbar = new BWToolbarView(source, this);
        auto *container = new QWidget(this);
        auto *layout = new QVBoxLayout(container);
        auto *log = new ActionLog(container);
        layout->addWidget(log);
        toolbar->setContainerView(container);
        log->setFocus();
    }

    BWToolbarView *toolbar;

protected:
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::WindowStateChange)
            Say(QStringLiteral("%1 maximized %2").arg(windowTitle()).arg(isMaximized() ? 1 : 0));
        QWidget::changeEvent(event);
    }
    void paintEvent(QPaintEvent *event) override
    {
        const int mode = static_cast<int>(toolbar->displayMode());
        if (mode != m_reportedMode) {
            m_reportedMode = mode;
            Say(QStringLiteral("%1 mode %2").arg(windowTitle()).arg(mode));
        }
        QWidget::paintEvent(event);
    }

private:
    int m_reportedMode = 0;
};

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    ApplyAppearance(arguments.contains(QStringLiteral("--dark")));
    toolbar_fixture::Source source;
    TryWindow first(source, QStringLiteral("First"));
    first.move(20, 20);
    first.show();
    std::unique_ptr<TryWindow> second;
    if (arguments.contains(QStringLiteral("--two"))) {
        second = std::make_unique<TryWindow>(source, QStringLiteral("Second"));
        second->move(20, 480);
        second->show();
    }
    return application.exec();
}

#include "ToolbarTryWindow.moc"
