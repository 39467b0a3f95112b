#include "bwSystemColor.h"

#include "bwAppearance.h"
#include "bwQtColor.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

std::optional<BWColor> SystemColor(QPalette::ColorRole role)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return std::nullopt;
    return ColorFromQColor(QGuiApplication::palette().color(role));
}

} // namespace

std::optional<BWColor> AccentColor(Kolor kolor)
{
    if (const std::optional<BWColor> accent = SystemColor(QPalette::Highlight))
        return accent;
    if (KolorIsValid(kolor))
        return ColorFromKolor(kolor);
    return std::nullopt;
}

BWColor LinkColor()
{
    return SystemColor(QPalette::Link).value_or(
        BWColor{0.15294117647058825, 0.16862745098039217, 0.8509803921568627, 1.0});
}

BWColor LightenedHighlightColor()
{
    const std::optional<BWColor> highlight = SystemColor(QPalette::Highlight);
    if (!g_darkMode)
        return highlight.value_or(BWColor::clearColor());
    const Kolor kolor = KolorFromColorCore(highlight);
    if (kolor.alphaPercent != 100)
        return GrayColor(3);
    return ColorFromKolor(LightenKolor(kolor));
}
