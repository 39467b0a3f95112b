#include "Controllers/NBWindowController.h"

#include "FormatPanelControllers/NBPropertyCache.h"
#include "Model/NBLumaretDocument.h"
#include "LBPaneEditor.h"
#include "Model/NBTextNote.h"
#include "Views/NBPageView.h"

#include <QHash>

#include <functional>

void NBWindowController::toggleCharacterStyle(const QString &key)
{
    NBPageView *page = pageView();
    if (!page)
        return;
    const auto typing = std::dynamic_pointer_cast<NBTextNote>(page->typingNote());
    if (NBLumaretDocument *document = typing ? typing->document() : nullptr) {
        Pane *pane = document->activeEditor().pane();
        const std::optional<QVariantMap> properties = document->characterProperties(pane, false);
        const bool on = properties && properties->value(key).toBool();
        // Underline is a kind of line; the others are switches.
        document->applyCharacterFormat(pane, key, key == QLatin1String("under") ? QVariant(on ? 0 : 1) : QVariant(!on));
        NBPropertyCache::sharedInstance().releaseProperties();
        return;
    }
    static const QHash<QString, std::function<void(NBPageView &)>> insertionStyles = {
        {QStringLiteral("bold"), [](NBPageView &view) { view.setBold(); }},
        {QStringLiteral("italic"), [](NBPageView &view) { view.setItalic(); }},
        {QStringLiteral("under"), [](NBPageView &view) { view.setUnderline(); }},
        {QStringLiteral("strike"), [](NBPageView &view) { view.setStrike(); }},
    };
    if (const auto style = insertionStyles.constFind(key); style != insertionStyles.constEnd())
        (*style)(*page);
}
