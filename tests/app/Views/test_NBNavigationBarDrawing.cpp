#include "NavigatorFixture.h"

#include "Model/NBPasswordScheme.h"

#include "LogCapture.h"
#include "Screenshots.h"
#include "bwQtColor.h"

#include <QPainterPath>
#include <QPalette>

namespace {

const QRgb kAmber = qRgb(255, 196, 30);
const QRgb kDropBlue = qRgb(61, 89, 211);

// The application's palette of a dark desktop while it lives, with the dark
// appearance on.
class ScopedDarkDesktop
{
public:
    ScopedDarkDesktop() : m_previous(QApplication::palette())
    {
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(40, 40, 40));
        dark.setColor(QPalette::Base, QColor(30, 30, 30));
        dark.setColor(QPalette::Text, Qt::white);
        dark.setColor(QPalette::WindowText, Qt::white);
        dark.setColor(QPalette::Highlight, QColor(38, 79, 120));
        QApplication::setPalette(dark);
        ApplyAppearance(true);
    }
    ~ScopedDarkDesktop()
    {
        ApplyAppearance(false);
        QApplication::setPalette(m_previous);
    }

private:
    QPalette m_previous;
};

// A small notebook with what the navigator marks: an indented current page,
// names too long for their tabs, a section locked by the user with a locked
// page, a section whose password was not entered, and a closed section.
class NavigatorDrawingTest : public NavigatorTest
{
protected:
    void SetUp() override
    {
        NavigatorTest::SetUp();
        work = addSection(QStringLiteral("Work"), 0, 0);
        addPage(*work, QStringLiteral("Agenda"));
        longPage = addPage(*work, QStringLiteral("Meeting notes of the whole second quarter"));
        current = addPage(*work, QStringLiteral("Plans"));
        current->setIndent(1);
        home = addSection(QStringLiteral("Home"), 2, 0);
        home->setUserLocked(true);
        addPage(*home, QStringLiteral("Garden"))->setLocked(true);
        lockedLongPage = addPage(*home, QStringLiteral("Recipes of the family collected over years"));
        ideas = addSection(QStringLiteral("Ideas"), 4, 1);
        ideas->setPassword(HashPassword(QStringLiteral("secret")).value_or(QStringLiteral("hash")));
        addSection(QStringLiteral("Archive"), 7, 3)->setClosed(true);
        showPage(current);
        navigator.resize(200, 250);
    }
    int64_t indexOf(const std::shared_ptr<NBContainerElement> &element) const
    {
        const auto &elements = navigator.elements();
        return std::find(elements.begin(), elements.end(), element) - elements.begin();
    }
    // The picture of the navigator in the look, compared with its reference.
    void expectLikeReference(bool serious, const char *appearance)
    {
        TestPreferences().setSeriousLook(serious);
        const QString name =
            QStringLiteral("navigator-%1-%2.png").arg(serious ? "plain" : "coloured", QLatin1String(appearance));
        ExpectLikeReference(navigator.picture(), QStringLiteral(QUILO_FIXTURES_DIR "/ui/") + name,
                            QStringLiteral(QUILO_TEST_OUTPUT_DIR "/") + name);
    }

    std::shared_ptr<NBSection> work;
    std::shared_ptr<NBSection> home;
    std::shared_ptr<NBSection> ideas;
    std::shared_ptr<NBPage> longPage;
    std::shared_ptr<NBPage> lockedLongPage;
    std::shared_ptr<NBPage> current;
};

} // namespace

TEST_F(NavigatorDrawingTest, BothLooksInTheLightAppearance)
{
    expectLikeReference(false, "light");
    expectLikeReference(true, "light");
}

TEST_F(NavigatorDrawingTest, BothLooksInTheDarkAppearance)
{
    ScopedDarkDesktop dark;
    expectLikeReference(false, "dark");
    expectLikeReference(true, "dark");
}

TEST_F(NavigatorDrawingTest, PagesOfASectionWithoutItsPasswordShowNoName)
{
    navigator.updateNavigator(true, true);
    NavigatorEntryInfo info;
    navigator.getInfo(info, *ideas->pages().front(), QRectF(0, 30, 200, 20));
    EXPECT_EQ(info.name, QStringLiteral("<Locked>"));
    EXPECT_EQ(info.textColor, QColorFromColor(GrayColor(4)));
    EXPECT_TRUE(info.isPage);
    EXPECT_EQ(info.section, ideas.get());
    EXPECT_FALSE(info.isLocked);

    navigator.getInfo(info, *ideas, QRectF(0, 30, 200, 20));
    EXPECT_EQ(info.name, QStringLiteral("Ideas"));
    EXPECT_TRUE(info.isLocked);
    // The icon square stands at the right end, inside the tab's spacing.
    EXPECT_EQ(info.iconRect, QRectF(198 - 16, 32, 16, 16));

    ideas->setPasswordUnlocked(true);
    navigator.getInfo(info, *ideas->pages().front(), QRectF());
    EXPECT_EQ(info.name, QStringLiteral("Ideas.0"));
    EXPECT_EQ(info.tabRect, QRectF());
}

TEST_F(NavigatorDrawingTest, NamesTooLongForTheirTabGetATooltipOutsideLockedSections)
{
    for (const bool serious : {false, true}) {
        TestPreferences().setSeriousLook(serious);
        navigator.picture();
        EXPECT_NE(longPage->tooltipTag(), 0) << serious;
        EXPECT_EQ(lockedLongPage->tooltipTag(), 0) << serious;
        EXPECT_EQ(current->tooltipTag(), 0) << serious;
        EXPECT_EQ(navigator.toolTipCount(), 1) << serious;
        const QRectF tab = navigator.tabRect(indexOf(longPage));
        EXPECT_EQ(navigator.toolTipTagAt(tab.center()), longPage->tooltipTag());
        EXPECT_EQ(navigator.toolTipTagAt(navigator.tabRect(indexOf(current)).center()), 0);
    }
}

TEST_F(NavigatorDrawingTest, DropsOverTheBarShowWhereTheyLand)
{
    for (const bool serious : {false, true}) {
        SCOPED_TRACE(serious ? "plain" : "coloured");
        TestPreferences().setSeriousLook(serious);
        navigator.updateNavigator(true, true);
        const int64_t agenda = 1;
        const QRectF tab = navigator.tabRect(agenda);
        const QPoint inside(int(tab.right()) - 30, int(tab.center().y()));

        // Zidir over a page tab: the tab turns amber, no line is drawn.
        navigator.m_mode = NavModeDropTarget;
        navigator.m_dragToIndex = agenda;
        navigator.m_dragElementType = NavDragZidir;
        QImage picture = navigator.picture();
        EXPECT_EQ(picture.pixel(inside), kAmber);
        EXPECT_TRUE(RowsOfColor(picture, picture.width() - 4, kDropBlue).isEmpty());

        // A page dragged in: the blue line stands just above the drop place.
        navigator.m_dragElementType = NavDragPage;
        picture = navigator.picture();
        EXPECT_NE(picture.pixel(inside), kAmber);
        const int y = int(tab.top()) - 1;
        EXPECT_EQ(RowsOfColor(picture, picture.width() - 4, kDropBlue), (QList<int>{y - 1, y}));

        // Past the last entry the line stands below the last tab.
        navigator.m_dragToIndex = int64_t(navigator.elements().size());
        picture = navigator.picture();
        const int below = int(navigator.tabRect(navigator.m_dragToIndex - 1).bottom()) + 1;
        EXPECT_EQ(RowsOfColor(picture, picture.width() - 4, kDropBlue), (QList<int>{below - 1, below}));
        navigator.m_mode = NavModeIdle;
        navigator.m_dragToIndex = -1;
        navigator.m_dragElementType = NavDragNothing;
    }
}

TEST_F(NavigatorDrawingTest, TabsRunOpenToTheWindowEdgeAndStopShortInThePopup)
{
    class PathProbe : public NavigatorProbe
    {
    public:
        using NavigatorProbe::setTabPath;
    };
    PathProbe popup;
    const QRectF tab(30, 40, 150, 20);
    for (const double lineWidth : {0.0, 1.0, 3.0}) {
        QPainterPath path;
        popup.setTabPath(path, tab, lineWidth);
        const QRectF bounds = path.boundingRect();
        EXPECT_NEAR(bounds.left(), tab.left(), 1e-9) << lineWidth;
        EXPECT_NEAR(bounds.right(), tab.right() - 6, 1e-9) << lineWidth;
        EXPECT_NEAR(bounds.top(), tab.top() + lineWidth / 2, 1e-9) << lineWidth;
        EXPECT_NEAR(bounds.height(), 2 * (10 - lineWidth / 2), 1e-9) << lineWidth;
    }
    PathProbe inWindow;
    int windowNotice = 0;
    inWindow.awakeInNotebookWindow(&windowNotice);
    QPainterPath path;
    inWindow.setTabPath(path, tab, 0);
    EXPECT_NEAR(path.boundingRect().right(), tab.right(), 1e-9);
    EXPECT_TRUE(path.contains(QPointF(tab.right() - 0.5, tab.center().y())));
}

TEST_F(NavigatorDrawingTest, AFlashedSectionIsReported)
{
    navigator.updateNavigator(true, true);
    navigator.m_mode = NavModeFlash;
    navigator.m_selectedIndex = 0;
    LogCapture log;
    navigator.picture();
    EXPECT_EQ(log.assertions(), QStringList{QStringLiteral("Section being flashed")});
    navigator.m_mode = NavModeIdle;
}

// The names of the tabs show their letters whole: below the middle of its
// tab a name with descenders reaches further down than one without, by the
// depth of its descenders, in both looks.
TEST_F(NavigatorTest, NamesShowTheirDescendersWhole)
{
    const auto section = addSection(QStringLiteral("Section"), 0, 0);
    const auto plain = addPage(*section, QStringLiteral("HHHH"));
    const auto descending = addPage(*section, QStringLiteral("gypsy"));
    showPage(addPage(*section, QStringLiteral("Current")));
    navigator.resize(200, 250);
    // The lowest row of the tab's name that holds a dark pixel.
    const auto lowestInk = [&](const QImage &image, const std::shared_ptr<NBPage> &page) {
        const auto &elements = navigator.elements();
        const int64_t index = std::find(elements.begin(), elements.end(), page) - elements.begin();
        const QRect tab = navigator.tabRect(index).toAlignedRect();
        int lowest = -1;
        // The tab's outline along its bottom edge is left out.
        for (int y = tab.top(); y < tab.bottom() - 1 && y < image.height(); ++y)
            for (int x = tab.left() + 20; x < tab.left() + 60; ++x)
                if (qGray(image.pixel(x, y)) < 100)
                    lowest = y - tab.top();
        return lowest;
    };
    for (const bool serious : {false, true}) {
        SCOPED_TRACE(serious ? "plain look" : "coloured look");
        TestPreferences().setSeriousLook(serious);
        const QImage image = navigator.picture();
        const int withoutDescenders = lowestInk(image, plain);
        ASSERT_GT(withoutDescenders, 0);
        EXPECT_GE(lowestInk(image, descending) - withoutDescenders, 2);
    }
}

// A long list draws only the tabs in view: any band of it, cut through tabs
// at either edge, draws as that band of the whole list does (but for the
// rounding of antialiased edges), in both looks.
TEST_F(NavigatorTest, ABandOfALongListDrawsAsTheWholeList)
{
    for (int index = 0; index < 3; ++index)
        addSection(QStringLiteral("Section %1").arg(index), index, 20);
    showPage(pageAt(1, 7));
    for (const bool serious : {false, true}) {
        SCOPED_TRACE(serious ? "plain look" : "coloured look");
        TestPreferences().setSeriousLook(serious);
        navigator.picture();
        const double pitch = navigator.tabRect(1).top() - navigator.tabRect(0).top();
        ASSERT_GT(pitch, 0);
        navigator.resize(200, int(pitch * 66) + 100);
        const QImage whole = navigator.picture();
        for (const double top : {0.0, pitch * 10.5, pitch * 30.25, pitch * 55.75}) {
            const QRect band(0, int(top), 200, int(pitch * 7.5));
            QImage drawn(band.size(), QImage::Format_RGB32);
            drawn.fill(Qt::magenta);
            navigator.render(&drawn, QPoint(), QRegion(band));
            // Clipped, antialiased edges may round a channel differently.
            EXPECT_EQ(DifferingShare(drawn, whole.copy(band)), 0) << "band from " << band.top();
        }
    }
}
