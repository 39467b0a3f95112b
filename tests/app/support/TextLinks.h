#pragma once

#include "BWArrayCP.h"
#include "document/textFetch.h"
#include "knots/knot.h"

#include <QList>
#include <QString>

// A link of an engine document's text: the address it goes to and the text it
// shows.
struct TextLink
{
    QString address;
    QString display;
    bool operator==(const TextLink &) const = default;
};

// The document's links, in the order of its text.
inline QList<TextLink> LinksIn(LumaretDoc *doc)
{
    QList<TextLink> links;
    const BWArrayCP &knots = *doc->knots;
    for (uint64_t i = 0; i < knots.count(); ++i) {
        const auto *kink = static_cast<const KinkEntry *>(knots.entryAtIndex(i));
        KnotInfo link;
        if (kink->knotType != kKnotLink || kink->kinkRole != kKinkStart ||
            !FetchKnot(doc, knots.cpAtIndex(i), &link, kKnotLink) || link.kinkCount != 3)
            continue;
        links.append({RawTextString(doc, link.kinkCps[0] + 1, link.kinkCps[1]),
                      RawTextString(doc, link.kinkCps[1] + 1, link.kinkCps[2])});
    }
    return links;
}
