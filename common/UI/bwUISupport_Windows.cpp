#include "bwUISupport.h"

#include "BWKernel.h"
#include "bwSharedPanels.h"

#include <QColorDialog>
#include <QEventLoop>
#include <QFontDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cmath>

namespace {

constexpr int kNarrowestStandardScreen = 1250;
constexpr int kScreenUpdateMilliseconds = 100;

} // namespace

std::optional<QRect> StandardWindowFrame(const QRect &availableArea)
{
    if (availableArea.width() < kNarrowestStandardScreen)
        return std::nullopt;
    const int width = int(std::floor(float(availableArea.width()) * 0.75f));
    return QRect(availableArea.topLeft(), QSize(width, availableArea.height()));
}

void SetStandardWindowSize(QWidget *window)
{
    QScreen *screen = window->screen();
    if (!screen && !QGuiApplication::screens().isEmpty())
        screen = QGuiApplication::screens().first();
    const std::optional<QRect> frame = screen ? StandardWindowFrame(screen->availableGeometry()) : std::nullopt;
    if (!frame) {
        if (!window->isMaximized())
            window->setWindowState(window->windowState() | Qt::WindowMaximized);
        return;
    }
    // The frame includes the title bar and borders, once the window has them.
    const QSize decorations = window->frameGeometry().size() - window->geometry().size();
    window->setWindowState(window->windowState() & ~Qt::WindowMaximized);
    window->move(frame->topLeft());
    window->resize(frame->size() - decorations);
}

namespace {

// Whoever listened to the panel's choice hears no more of it; the panel hides.
template <typename Panel, typename Changed, typename Chosen>
void DismissPanel(Panel *panel, Changed changedSignal, Chosen chosenSignal)
{
    QObject::disconnect(panel, changedSignal, nullptr, nullptr);
    QObject::disconnect(panel, chosenSignal, nullptr, nullptr);
    if (panel->isVisible())
        panel->hide();
}

} // namespace

void ClosePanels()
{
    if (SharedFontPanelExists())
        DismissPanel(SharedFontPanel(), &QFontDialog::currentFontChanged, &QFontDialog::fontSelected);
    if (SharedColorPanelExists()) {
        DismissPanel(SharedColorPanel(), &QColorDialog::currentColorChanged, &QColorDialog::colorSelected);
        g_colorPanelClient = nullptr;
    }
}

void ApplyAttributesToMenu(QMenu *menu, const QFont &font)
{
    const QList<QAction *> actions = menu->actions();
    for (auto action = actions.crbegin(); action != actions.crend(); ++action) {
        if (QMenu *submenu = (*action)->menu())
            ApplyAttributesToMenu(submenu, font);
        else if ((*action)->objectName() == QLatin1String(kInsertSpecialCharacterAction))
            (*action)->setFont(font);
    }
}

QString SpecialCharacterOfTitle(const QString &title)
{
    return title.left(!title.isEmpty() && title.front().isHighSurrogate() ? 2 : 1);
}

void AddFileToRecents(const QString &path)
{
    AddFileToRecents(QUrl::fromLocalFile(path));
}

void AddFileToRecents(const QUrl &fileUrl)
{
    if (BWAppDelegate *delegate = BWKernel::appDelegate())
        delegate->noteNewRecentDocument(fileUrl);
}

void ForceScreenUpdate()
{
    QEventLoop loop;
    QTimer::singleShot(kScreenUpdateMilliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

void CentreWindowOnScreen(QWidget *window)
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
}
