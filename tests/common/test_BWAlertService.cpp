#include "BWAlertService.h"
#include "bwMemory.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

// Presses a chosen button and keeps what it was shown.
class PressingService : public BWAlertService
{
public:
    int32_t giveAlertMessage(const QString &message, const QString &moreInfo, const QStringList &buttons,
                             bool *suppress) override
    {
        shown = message + u'|' + moreInfo;
        titles = buttons;
        offeredSuppress = suppress != nullptr;
        if (suppress)
            *suppress = true;
        return pressed;
    }
    int32_t pressed = 0;
    QString shown;
    QStringList titles;
    bool offeredSuppress = false;
};

} // namespace

TEST(Prompts, AskTheInstalledAlertService)
{
    PressingService service;
    BWAlertService::setSharedService(&service);
    EXPECT_TRUE(OkToProceed(QStringLiteral("Delete?"), QStringLiteral("It goes.")));
    EXPECT_EQ(service.shown, QStringLiteral("Delete?|It goes."));
    EXPECT_EQ(service.titles, (QStringList{"OK", "Cancel"}));
    EXPECT_FALSE(service.offeredSuppress);
    service.pressed = 1;
    EXPECT_FALSE(OkToProceed(QStringLiteral("Delete?"), QString()));

    service.pressed = 2;
    bool suppress = false;
    EXPECT_EQ(GiveAlert(QStringLiteral("m"), QStringLiteral("d"), {"A", "B", "C"}, &suppress), 2);
    EXPECT_TRUE(service.offeredSuppress);
    EXPECT_TRUE(suppress);

    // Nobody to ask: no button was pressed, and nothing proceeds.
    BWAlertService::setSharedService(nullptr);
    EXPECT_EQ(GiveAlert(QStringLiteral("m"), QString()), -1);
    EXPECT_FALSE(OkToProceed(QStringLiteral("m"), QString()));
}

TEST(SwapBuffers, ExchangesTwoBlocksFromAnyThread)
{
    std::vector<unsigned char> a(1000);
    std::vector<unsigned char> b(1000);
    std::iota(a.begin(), a.end(), 0);
    std::iota(b.begin(), b.end(), 100);
    const std::vector<unsigned char> oldA = a;
    const std::vector<unsigned char> oldB = b;
    SwapBuffers(a.data(), b.data(), a.size());
    EXPECT_EQ(a, oldB);
    EXPECT_EQ(b, oldA);
    SwapBuffers(a.data(), a.data(), a.size());
    SwapBuffers(nullptr, b.data(), b.size());
    EXPECT_EQ(a, oldB);
}
