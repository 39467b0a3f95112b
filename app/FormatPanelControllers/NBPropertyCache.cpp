/*
 * Answers property requests from kept results and asks the document only when nothing kept fits.
 * The public getters differ only in the kind they pass to fetch(), which holds one entry per kind,
 * and releaseProperties() empties them all.
 */
#include "FormatPanelControllers/NBPropertyCache.h"

#include "LBDocument.h"
#include "NotificationCenter.h"
#include "panes/paneRecords.h"

NBPropertyCache &NBPropertyCache::sharedInstance()
{
    // Never deleted, so it outlives static objects that may still use it while the program ends.
    static NBPropertyCache *cache = new NBPropertyCache;
    return *cache;
}

NBPropertyCache::NBPropertyCache()
{
    // The handler ignores which document is closing and drops everything, so no pointer to it
    // stays behind.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, kDocClosingNotification, nullptr, [this](const platform::Notification &) { releaseProperties(); });
}

NBPropertyCache::~NBPropertyCache()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

std::optional<QVariantMap> NBPropertyCache::characterProperties(LBDocument *document, Pane *pane)
{
    return fetch(Kind::Character, document, pane);
}

std::optional<QVariantMap> NBPropertyCache::paragraphProperties(LBDocument *document, Pane *pane)
{
    return fetch(Kind::Paragraph, document, pane);
}

std::optional<QVariantMap> NBPropertyCache::pictureProperties(LBDocument *document, Pane *pane)
{
    return fetch(Kind::Picture, document, pane);
}

std::optional<QVariantMap> NBPropertyCache::tableProperties(LBDocument *document, Pane *pane)
{
    return fetch(Kind::Table, document, pane);
}

std::optional<QVariantMap> NBPropertyCache::listProperties(LBDocument *document, Pane *pane)
{
    return fetch(Kind::List, document, pane);
}

void NBPropertyCache::releaseProperties()
{
    m_cachedDocument = nullptr;
    for (Kept &kept : m_kept)
        kept = Kept{};
}

std::optional<QVariantMap> NBPropertyCache::fetch(Kind kind, LBDocument *document, Pane *pane)
{
    if (!document)
        return std::nullopt;
    // Resolved before the comparison, so a null pane and the current pane given outright share one
    // entry.
    if (!pane)
        pane = CurrentPane(document->lumaretDoc());
    if (!pane)
        return std::nullopt;
    Kept &kept = m_kept[size_t(kind)];
    // An empty result is not a hit: a selection with nothing of the kind is asked about again each
    // time.
    if (kept.properties && m_cachedDocument == document && kept.pane == pane)
        return kept.properties;

    // Shared by all kinds, whereas the pane is kept per kind; a hit needs both to match.
    m_cachedDocument = document;
    kept.pane = pane;
    switch (kind) {
    case Kind::Character:
        kept.properties = document->characterProperties(pane, true);
        break;
    case Kind::Paragraph:
        kept.properties = document->paragraphProperties(pane, true, false);
        break;
    case Kind::Picture:
        kept.properties = document->pictureProperties(pane);
        break;
    case Kind::Table:
        kept.properties = document->tableProperties(pane);
        break;
    case Kind::List:
        kept.properties = document->listProperties(pane);
        break;
    // Only sizes the array; no getter passes it.
    case Kind::Count:
        break;
    }
    return kept.properties;
}
