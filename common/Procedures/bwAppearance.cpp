#include "bwAppearance.h"

#include "NotificationCenter.h"

namespace {

constexpr Kolor kDarkBackground{0x64262626u};  // opaque grey 38
constexpr Kolor kLightPanelBackground{0x64E6E6E6u};  // opaque grey 230
constexpr Kolor kLightOutlineBackground{229, 236, 248, 100};

} // namespace

std::atomic<bool> g_darkMode{false};
std::atomic<Kolor> g_formatPanelBackground{kLightPanelBackground};
std::atomic<Kolor> g_outlineViewBackground{kLightOutlineBackground};

void ApplyAppearance(bool dark)
{
    g_darkMode = dark;
    g_formatPanelBackground = dark ? kDarkBackground : kLightPanelBackground;
    g_outlineViewBackground = dark ? kDarkBackground : kLightOutlineBackground;
    platform::NotificationCenter::defaultCenter().postNotification(
        QString::fromLatin1(kDarkModeNotification));
}
