/*
 * Prepares matching material for both sides of a benchmark: a text of a chosen length, one face at
 * one size for the engine and for Qt, and a pane with its lines laid out. The face is best set
 * before the pane is shown, because showing lays out the runs as they then stand.
 */
#include "bench_lumaretTexts.h"

#include "BWArrayCP.h"
#include "layout/draftLayout.h"
#include "panes/display.h"
#include "properties/fontNames.h"
#include "properties/property.h"
#include "properties/propertyFetch.h"

#include <QFile>

QString JoinedLines(QString source)
{
    // U+2029 holds the place of blank lines while single line ends become spaces: "a\nb\n\nc" ends
    // as "a b\nc".
    source.replace(QStringLiteral("\n\n"), QStringLiteral("\u2029")).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return source.replace(QChar(0x2029), QLatin1Char('\n'));
}

QString LicenceText(int32_t units)
{
    QFile licence(QStringLiteral("/usr/share/common-licenses/GPL-3"));
    const QString source = licence.open(QIODevice::ReadOnly) ? JoinedLines(QString::fromUtf8(licence.readAll()))
                                                             : QStringLiteral("Lorem ipsum dolor sit amet. ");
    QString text;
    while (text.size() < units)
        text += source;
    // Cut one short to leave room for the line end, so the result has exactly units units; units
    // must be at least 1.
    text.truncate(units - 1);
    text += QLatin1Char('\n');
    return text;
}

void SetTextFace(LumaretDoc *document, const QString &family)
{
    constexpr int32_t kBody = 14;  // the first cp after a new document's chapter knot
    PropertyRecord record;
    DocRange range{document, kBody, kBody};
    FetchCharProps(document, kBody, &range, &record);
    record.props.charProps.fontIndex = static_cast<uint16_t>(IndexOfFont(family));
    // Four to the point: 48 is 12 points.
    record.props.charProps.quarto = 48;
    // Every character run takes the face (the text has one run per paragraph at most).
    const uint32_t index = IndexForProperties(document, record);
    for (uint64_t run = 0; run < document->charRuns->count(); ++run)
        document->charRuns->replaceEntryAtIndex(run, &index);
    document->charCacheIndex = ~0u;
}

QFont QtFaceLikeEngine(const QString &family)
{
    QFont font(family);
    font.setPixelSize(12);
    return font;
}

void ShowInFullHeightPane(LumaretDoc *document, void *window)
{
    document->window = window;
    document->docProps.ignoreMargins = 1;
    Pane *pane = CurrentPane(document);
    pane->hostView = window;
    pane->fullHeight = 1;
    pane->paneReady = 1;
    // Called for its layout, not its result, so the window and pane settings above must come
    // first.
    DocumentTotalHeight(document, pane);
}
