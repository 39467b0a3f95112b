/*
 * Both lookups go through title(), which finds or creates the name's entry and marks its font as
 * just used. The measured size and the cut text are then filled in separately, each when first
 * asked for.
 */
#include "Views/NBTabTitles.h"

#include "bwTextDrawing.h"

#include <QFontMetricsF>

#include <algorithm>

// A slot never used has lastUse 0: it cannot match, and it is the first to be taken. With slots
// last used at 5 and 8, a third font replaces the one at 5 and drops its names. The reference
// returned is for immediate use, as a later insertion may move the entries.
NBTabTitles::Title &NBTabTitles::title(const QString &name, const QFont &font)
{
    auto slot = std::find_if(m_fonts.begin(), m_fonts.end(),
                             [&font](const FontTitles &titles) { return titles.lastUse && titles.font == font; });
    if (slot == m_fonts.end()) {
        slot = std::min_element(m_fonts.begin(), m_fonts.end(),
                                [](const FontTitles &a, const FontTitles &b) { return a.lastUse < b.lastUse; });
        slot->font = font;
        slot->titles.clear();
    }
    slot->lastUse = ++m_uses;
    return slot->titles[name];
}

QSizeF NBTabTitles::size(const QString &name, const QFont &font)
{
    Title &kept = title(name, font);
    if (!kept.measured) {
        kept.size = SizeOfTextInFont(name, font);
        kept.measured = true;
    }
    return kept.size;
}

QString NBTabTitles::shown(const QString &name, const QFont &font, double width)
{
    Title &kept = title(name, font);
    // One cut is kept per name, so another width replaces it. The initial -1 makes the first real
    // width count as new.
    if (kept.width != width) {
        kept.shown = QFontMetricsF(font).elidedText(name, ::Qt::ElideRight, width);
        kept.width = width;
    }
    return kept.shown;
}

void NBTabTitles::clear()
{
    // The slots keep their fonts and their order of use.
    for (FontTitles &titles : m_fonts)
        titles.titles.clear();
}
