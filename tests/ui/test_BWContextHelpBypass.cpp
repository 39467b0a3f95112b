#include "BWAlert.h"
#include "BWContextHelpBypass.h"
#include "BWKernel.h"
#include "bwKernelGraphics.h"
#include "bwKernelInterface.h"

#include <QApplication>
#include <QWhatsThis>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

class HelpDelegate : public BWAppDelegate
{
public:
    std::optional<int32_t> currentDistanceUnit() const override { return std::nullopt; }
    void showNonContextualHelp() override { ++helpShown; }
    int helpShown = 0;
};

// Two windows on screen (each hears that the mode starts) and the bypass on the
// application, for the length of a test.
class ContextHelp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previous = BWKernel::appDelegate();
        BWKernel::setAppDelegate(&m_delegate);
        m_first.show();
        m_second.show();
        m_bypass = std::make_unique<BWContextHelpBypass>(qApp);
    }

    void TearDown() override
    {
        m_bypass.reset();
        if (QWhatsThis::inWhatsThisMode())
            QWhatsThis::leaveWhatsThisMode();
        BWKernel::setAppDelegate(m_previous);
    }

    HelpDelegate m_delegate;
    BWAppDelegate *m_previous = nullptr;
    QWidget m_first;
    QWidget m_second;
    std::unique_ptr<BWContextHelpBypass> m_bypass;
};

} // namespace

TEST_F(ContextHelp, LeavesTheModeAndShowsTheOrdinaryHelpOnce)
{
    QWhatsThis::enterWhatsThisMode();
    QApplication::processEvents();
    EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
    EXPECT_EQ(m_delegate.helpShown, 1);
    // And again the next time.
    QWhatsThis::enterWhatsThisMode();
    QApplication::processEvents();
    EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
    EXPECT_EQ(m_delegate.helpShown, 2);
}

TEST_F(ContextHelp, AModeLeftAlreadyAsksForNoHelp)
{
    QWhatsThis::enterWhatsThisMode();
    QWhatsThis::leaveWhatsThisMode();
    QApplication::processEvents();
    EXPECT_EQ(m_delegate.helpShown, 0);
}

TEST_F(ContextHelp, WithoutADelegateTheModeIsStillLeft)
{
    BWKernel::setAppDelegate(nullptr);
    QWhatsThis::enterWhatsThisMode();
    QApplication::processEvents();
    EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
}

// The kernel starts once per process: checked in a process of its own.
TEST(StartKernelInterface, StartsTheGraphicsTheBypassAndTheAlertsOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            HelpDelegate delegate;
            BWKernel::setAppDelegate(&delegate);
            StartKernelInterface();
            StartKernelInterface();
            QWidget window;
            window.show();
            QWhatsThis::enterWhatsThisMode();
            QApplication::processEvents();
            const bool ok = g_systemFont && !QWhatsThis::inWhatsThisMode() && delegate.helpShown == 1 &&
                            BWAlertService::sharedService() == &BWAlert::sharedInstance();
            // Without the exit-time leak check, which would count the font
            // library's caches of the application still on the stack.
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
