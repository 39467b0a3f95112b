#include "FormatPanelControllers/NBColorPanelFlags.h"
#include "FormatPanelControllers/NBPropertyCache.h"

#include "LBDocument.h"
#include "NotificationCenter.h"
#include "bwKolor.h"
#include "bwLog.h"
#include "bwQtColor.h"
#include "bwSharedPanels.h"

#include <QColorDialog>
#include <QFont>
#include <QFontDialog>

namespace {

void PostBlockColorChange(LBDocument *document, bool block)
{
    platform::NotificationCenter::defaultCenter().postNotification(
        QString::fromLatin1(kBlockColorChangeNotification), document, {{QStringLiteral("block"), block}});
}

} // namespace

// The panels' own change signals would apply what they are shown to the
// text again: the document refuses changes while its block is set, and the
// colour panel's signals are held while its colour is set.
void NBPropertyCache::updatePanelsForDocument(LBDocument *document)
{
    const std::optional<QVariantMap> properties = characterProperties(document, nullptr);
    if (!properties)
        return;
    document->setBlockChanges(true);

    const QVariant font = properties->value(QStringLiteral("font"));
    if (SharedFontPanelExists() && SharedFontPanel()->isVisible() && font.canConvert<QFont>())
        SharedFontPanel()->setCurrentFont(font.value<QFont>());

    if (SharedColorPanelExists() && SharedColorPanel()->isVisible()) {
        QColorDialog *panel = SharedColorPanel();
        PostBlockColorChange(document, true);
        const QVariant kolor = properties->value(QStringLiteral("color"));
        const BWColor color = kolor.isValid() ? ColorFromKolor(Kolor(kolor.toUInt())) : BWColor::clearColor();
        const bool wasBlocked = panel->blockSignals(true);
        panel->setCurrentColor(QColorFromColor(color));
        panel->blockSignals(wasBlocked);
        PostBlockColorChange(document, false);
    }

    if (!document->blockChanges())
        BW_ASSERT_FAILED("Changes unblocked");
    document->setBlockChanges(false);
}
