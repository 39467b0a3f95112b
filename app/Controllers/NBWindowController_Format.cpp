/*
 * Toggles character styles and arms or disarms the format brush. A style goes to the text being
 * typed if there is one, and otherwise to the page view.
 */
#include "Controllers/NBWindowController.h"

#include "Views/NBFormatBrush.h"
#include "Views/NBNoteTextView.h"
#include "Views/NBPageView.h"
#include "Views/NBTextNoteView.h"

#include <QHash>

#include <functional>

void NBWindowController::toggleCharacterStyle(const QString &key)
{
    NBPageView *page = pageView();
    if (!page)
        return;
    if (NBTextNoteView *typing = typingTextNoteView(); typing && typing->textView()) {
        typing->textView()->toggleStyle(key);
        return;
    }
    // Built once and kept for later calls. A key other than these four finds no entry and is
    // ignored on this path, while a text view being typed in receives the key as it is.
    static const QHash<QString, std::function<void(NBPageView &)>> insertionStyles = {
        {QStringLiteral("bold"), [](NBPageView &view) { view.setBold(); }},
        {QStringLiteral("italic"), [](NBPageView &view) { view.setItalic(); }},
        {QStringLiteral("under"), [](NBPageView &view) { view.setUnderline(); }},
        {QStringLiteral("strike"), [](NBPageView &view) { view.setStrike(); }},
    };
    if (const auto style = insertionStyles.constFind(key); style != insertionStyles.constEnd())
        (*style)(*page);
}

void NBWindowController::activateBrush()
{
    // Armed, the captured brush paints the next text that takes the focus.
    g_brushArmed = !g_brushArmed;
    if (g_brushArmed)
        PasteBrush(g_capturedBrush.get());
    else
        ClearBrush();
}
