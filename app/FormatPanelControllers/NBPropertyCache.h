#pragma once

#include <QVariantMap>

#include <optional>

class LBDocument;
struct Pane;

// The inspector's one cache of the selection's property dictionaries. Every
// panel asks it rather than the document, so that the walk over the
// selection's runs happens once per kind per selection however many panels
// show it.
//
// A kept dictionary answers while it was fetched for the same document and
// the same pane; the cache remembers only one document, so a read for
// another document fetches anew, and so does the first read of the first
// document after it. Everything kept is dropped by releaseProperties: the
// format pane calls it on every selection change, every panel after it
// changes the document, the text-note view and window controllers after
// their own format changes, the engine host when a note's selection moves,
// and the cache itself when any document closes ("lmb.docClosing").
//
// Main thread only.
class NBPropertyCache
{
public:
    // The one cache, made on first use.
    static NBPropertyCache &sharedInstance();
    NBPropertyCache(const NBPropertyCache &) = delete;
    NBPropertyCache &operator=(const NBPropertyCache &) = delete;

    // The dictionaries of the document's selection in the pane (none: the
    // document's current pane). None without a document or pane, or when the
    // selection holds nothing of the kind.
    std::optional<QVariantMap> characterProperties(LBDocument *document, Pane *pane);
    std::optional<QVariantMap> paragraphProperties(LBDocument *document, Pane *pane);
    std::optional<QVariantMap> pictureProperties(LBDocument *document, Pane *pane);
    std::optional<QVariantMap> tableProperties(LBDocument *document, Pane *pane);
    std::optional<QVariantMap> listProperties(LBDocument *document, Pane *pane);

    void releaseProperties();

    // Shows the selection's font and colour in the shared font and colour
    // panels (those that show) without their echo reaching the document's
    // text. Nothing without a document or character properties.
    void updatePanelsForDocument(LBDocument *document);

private:
    enum class Kind { Character, Paragraph, Picture, Table, List, Count };
    struct Kept
    {
        std::optional<QVariantMap> properties;
        Pane *pane = nullptr;
    };

    NBPropertyCache();
    ~NBPropertyCache();
    std::optional<QVariantMap> fetch(Kind kind, LBDocument *document, Pane *pane);

    // Compared, never followed: a closing document empties the cache first.
    const LBDocument *m_cachedDocument = nullptr;
    Kept m_kept[size_t(Kind::Count)];
};
