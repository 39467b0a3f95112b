#include "BWColorWell.h"
#include "BWKernel.h"
#include "bwSharedPanels.h"
#include "bwSystemColor.h"
#include "bwQtColor.h"
#include "bwUISupport.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

TEST(StandardWindowSize, ThreeQuartersOfAWideScreenElseMaximised)
{
    struct Case {
        QRect available;
        std::optional<QRect> frame;
    };
    const Case cases[] = {
        {QRect(0, 23, 1440, 877), QRect(0, 23, 1080, 877)},
        {QRect(0, 0, 1250, 800), QRect(0, 0, 937, 800)},
        {QRect(1920, 40, 2560, 1400), QRect(1920, 40, 1920, 1400)},
        {QRect(0, 23, 1249, 877), std::nullopt},
        {QRect(), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.available.width());
        EXPECT_EQ(StandardWindowFrame(c.available), c.frame);
    }
}

TEST(StandardWindowSize, ANarrowScreenMaximisesTheWindowOnce)
{
    // The offscreen screen is 800 pixels wide.
    QWidget window;
    SetStandardWindowSize(&window);
    EXPECT_TRUE(window.windowState().testFlag(Qt::WindowMaximized));
    SetStandardWindowSize(&window);
    EXPECT_TRUE(window.windowState().testFlag(Qt::WindowMaximized));
}

TEST(FunctionKeyForEvent, NumbersTheFunctionKeysOneToSixteen)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        int number;
    };
    const Case cases[] = {
        {Qt::Key_F1, Qt::NoModifier, 1},      {Qt::Key_F2, Qt::ShiftModifier, 2},
        {Qt::Key_F12, Qt::ControlModifier, 12}, {Qt::Key_F16, Qt::NoModifier, 16},
        {Qt::Key_F17, Qt::NoModifier, 0},     {Qt::Key_F35, Qt::NoModifier, 0},
        {Qt::Key_A, Qt::NoModifier, 0},       {Qt::Key_1, Qt::KeypadModifier, 0},
        {Qt::Key_Escape, Qt::NoModifier, 0},  {Qt::Key_Left, Qt::NoModifier, 0},
    };
    for (const Case &c : cases) {
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
        EXPECT_EQ(FunctionKeyForEvent(&event), c.number) << std::hex << c.key;
    }
}

TEST(ClosePanels, MakesNoPanelThatWasNeverUsed)
{
    ClosePanels();
    EXPECT_FALSE(SharedFontPanelExists());
    EXPECT_FALSE(SharedColorPanelExists());
}

TEST(ClosePanels, HidesThePanelsAndLetsTheirClientsGo)
{
    QObject client;
    int heard = 0;
    QObject::connect(SharedFontPanel(), &QFontDialog::currentFontChanged, &client, [&] { ++heard; });
    QObject::connect(SharedColorPanel(), &QColorDialog::currentColorChanged, &client, [&] { ++heard; });
    SharedFontPanel()->show();
    SharedColorPanel()->show();
    g_colorPanelClient = &client;

    ClosePanels();
    EXPECT_FALSE(SharedFontPanel()->isVisible());
    EXPECT_FALSE(SharedColorPanel()->isVisible());
    EXPECT_EQ(g_colorPanelClient, nullptr);
    SharedFontPanel()->setCurrentFont(QFont(QStringLiteral("DejaVu Serif"), 17));
    SharedColorPanel()->setCurrentColor(QColor(12, 34, 56));
    EXPECT_EQ(heard, 0);
}

TEST(ApplyAttributesToMenu, GivesTheSpecialCharacterItemsTheFont)
{
    QMenu menu;
    QAction *plain = menu.addAction(QStringLiteral("Copy"));
    QAction *special = menu.addAction(QStringLiteral("\u2318"));
    special->setObjectName(QLatin1String(kInsertSpecialCharacterAction));
    QMenu *submenu = menu.addMenu(QStringLiteral("More"));
    QAction *nested = submenu->addAction(QStringLiteral("\u2022"));
    nested->setObjectName(QLatin1String(kInsertSpecialCharacterAction));

    const QFont symbols(QStringLiteral("DejaVu Sans"), 19);
    ApplyAttributesToMenu(&menu, symbols);
    EXPECT_EQ(special->font(), symbols);
    EXPECT_EQ(nested->font(), symbols);
    EXPECT_NE(plain->font(), symbols);
}

TEST(AddFileToRecents, HandsAFileUrlToTheApplication)
{
    struct Recents : BWAppDelegate {
        std::optional<int32_t> currentDistanceUnit() const override { return std::nullopt; }
        void noteNewRecentDocument(const QUrl &url) override { urls << url; }
        QList<QUrl> urls;
    } recents;
    BWAppDelegate *previous = BWKernel::appDelegate();
    BWKernel::setAppDelegate(&recents);
    AddFileToRecents(QStringLiteral("/home/me/Notes 1.HFquilo3"));
    AddFileToRecents(QUrl(QStringLiteral("file:///tmp/a%23b.HFquilo3")));
    BWKernel::setAppDelegate(previous);
    ASSERT_EQ(recents.urls.size(), 2);
    EXPECT_EQ(recents.urls[0], QUrl::fromLocalFile(QStringLiteral("/home/me/Notes 1.HFquilo3")));
    EXPECT_EQ(recents.urls[1].toLocalFile(), QStringLiteral("/tmp/a#b.HFquilo3"));
    // Without an application there is nobody to tell.
    AddFileToRecents(QStringLiteral("/tmp/x"));
}

namespace {

class Well : public QWidget, public BWColorWell
{
public:
    explicit Well(QWidget *parent, bool active = false) : QWidget(parent), active(active) {}
    bool isActive() const override { return active; }
    bool active;
};

} // namespace

TEST(ActiveColorWell, FindsTheActiveWellLastChildFirstDepthFirst)
{
    QWidget root;
    auto *left = new QWidget(&root);
    auto *deepWell = new Well(new QWidget(left), true);
    auto *right = new QWidget(&root);
    auto *idleWell = new Well(right);
    auto *laterWell = new Well(left, true);
    EXPECT_EQ(ActiveColorWell(&root), laterWell);  // left's last child, before its first
    laterWell->active = false;
    EXPECT_EQ(ActiveColorWell(&root), deepWell);
    deepWell->active = false;
    EXPECT_EQ(ActiveColorWell(&root), nullptr);
    // An idle well does not look inside itself.
    auto *inside = new Well(idleWell, true);
    EXPECT_EQ(ActiveColorWell(&root), nullptr);
    EXPECT_EQ(ActiveColorWell(inside), inside);
}

TEST(NewTextField, JoinsItsSuperviewWithItsTextSelected)
{
    QWidget window;
    auto *earlier = new QWidget(&window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QLineEdit *accepted = nullptr;
    QLineEdit *field = NewTextField(&window, [&](QLineEdit *sender) { accepted = sender; },
                                    QStringLiteral("Page 1"), nullptr, QRect(10, 10, 120, 20));
    EXPECT_EQ(field->parentWidget(), &window);
    EXPECT_EQ(window.children().last(), field);
    EXPECT_NE(window.children().indexOf(earlier), -1);
    EXPECT_EQ(field->geometry(), QRect(10, 10, 120, 20));
    EXPECT_FALSE(field->hasFrame());
    EXPECT_EQ(field->palette().color(QPalette::Base).alpha(), 0);
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(field->selectedText(), QStringLiteral("Page 1"));
    QTest::keyClicks(field, QStringLiteral("Trip"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(accepted, field);
    EXPECT_EQ(field->text(), QStringLiteral("Trip"));

    const QFont font(QStringLiteral("DejaVu Serif"), 15);
    std::unique_ptr<QLineEdit> loose(NewTextField(nullptr, nullptr, QString(), &font, QRect(0, 0, 50, 20)));
    EXPECT_EQ(loose->parentWidget(), nullptr);
    EXPECT_EQ(loose->font(), font);
    EXPECT_TRUE(loose->text().isEmpty());
}

TEST(YankFocusForSliderPair, EndsTheEditOfThePairedFieldOnly)
{
    QWidget window;
    auto *pair = new QWidget(&window);
    auto *number = new QLineEdit(pair);
    auto *slider = new QSlider(&window);
    auto *elsewhere = new QLineEdit(&window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    int finished = 0;
    QObject::connect(number, &QLineEdit::editingFinished, [&] { ++finished; });

    number->setFocus();
    QTest::keyClicks(number, QStringLiteral("12"));
    YankFocusForSliderPair(elsewhere, pair);  // not a slider
    EXPECT_EQ(QApplication::focusWidget(), number);
    YankFocusForSliderPair(slider, pair);
    EXPECT_NE(QApplication::focusWidget(), number);
    EXPECT_EQ(finished, 1);

    elsewhere->setFocus();
    YankFocusForSliderPair(slider, pair);  // the focus is not in the pair
    EXPECT_EQ(QApplication::focusWidget(), elsewhere);
}

TEST(LinkText, TheTitleAndOneSpaceUnderlinedInTheLinkColour)
{
    const std::unique_ptr<QTextDocument> link =
        LinkText(QStringLiteral("https://example.org/news"), QStringLiteral("News page"), Qt::AlignHCenter);
    EXPECT_EQ(link->toPlainText(), QStringLiteral("News page "));
    const QTextBlock block = link->firstBlock();
    const QTextCharFormat format = block.begin().fragment().charFormat();
    EXPECT_TRUE(format.fontUnderline());
    EXPECT_TRUE(format.isAnchor());
    EXPECT_EQ(format.anchorHref(), QStringLiteral("https://example.org/news"));
    EXPECT_EQ(format.foreground().color(), QColorFromColor(LinkColor()));
    EXPECT_EQ(link->defaultTextOption().alignment(), Qt::AlignHCenter);
    EXPECT_EQ(link->defaultTextOption().wrapMode(), QTextOption::NoWrap);
}

TEST(AdjustScrollViewForLink, FitsTheViewKeepingItsTopAndOptionallyItsMiddle)
{
    const std::unique_ptr<QTextDocument> link =
        LinkText(QStringLiteral("https://example.org"), QStringLiteral("Example"), Qt::AlignLeft);
    const QSizeF size = link->size();
    const int width = int(std::ceil(size.width() + 4));
    const int height = int(std::ceil(size.height()));
    ASSERT_LT(width, 300);
    for (const bool centre : {false, true}) {
        QTextEdit view;
        view.setGeometry(20, 40, 300, 60);
        AdjustScrollViewForLink(&view, *link, centre);
        const int x = centre ? 20 + (300 - width) / 2 : 20;
        EXPECT_EQ(view.geometry(), QRect(x, 40, width, height)) << centre;
    }
    AdjustScrollViewForLink(nullptr, *link, true);
}

TEST(ForceScreenUpdate, LetsPendingWorkRun)
{
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    ForceScreenUpdate();
    EXPECT_TRUE(ran);
}
