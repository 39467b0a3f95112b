#pragma once

#include "bwKolor.h"
#include "document/LumaretDoc.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class LBDocument;

// The state of the items of the highlight-colour menu for the text being
// typed. Tags: -2 the most recent highlight, -1 no highlight, 0 and up the
// highlights of the preferences. The interface draws each item's swatch in
// its colour and gives a key equivalent that is not empty the Ctrl modifier.

// One highlight of the preferences ("color", "name").
struct NBHighlightEntry {
    Kolor colour;
    QString name;
};

struct NBHighlightItemState {
    bool enabled = false;
    bool checked = false;
    Kolor colour = kNoKolor;
    // The item's new title; none keeps it.
    std::optional<QString> title;
    // The key equivalent; none leaves the item's own alone.
    std::optional<QString> keyEquivalent;
};

// The highlight colour of the pane's selection; kNoKolor when it has none.
Kolor SelectionHighlight(LumaretDoc *document, const Pane *pane);

// The state of the item of the tag. editable: there is a document, it is not
// locked and neither is its page; only then is the highlight of the selection
// of the document's active pane read and an item checked. commandNumFunction
// 2 gives the items number keys.
NBHighlightItemState HighlightItemState(int32_t tag, const QString &title, LBDocument *document, bool editable,
                                        Kolor mostRecent, const std::vector<NBHighlightEntry> &highlights,
                                        int32_t commandNumFunction);
