#include "text/clusters.h"

#include "document/textFetch.h"

#include <QChar>
#include <QString>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

// The text fetched around a cp: clusters are far shorter, the longest emoji
// sequences a dozen units or so.
constexpr int32_t kReach = 64;

struct TextAround
{
    QString text;
    int32_t first = 0;
};

TextAround FetchAround(const LumaretDoc *document, int32_t cp)
{
    TextAround around;
    around.first = std::max(cp - kReach, 0);
    around.text = RawTextString(document, around.first, std::min(cp + kReach, document->userLength));
    return around;
}

bool EditedByCharacter(char32_t base)
{
    switch (QChar::script(base)) {
    case QChar::Script_Common:
    case QChar::Script_Inherited:
    case QChar::Script_Latin:
    case QChar::Script_Greek:
    case QChar::Script_Cyrillic:
        return false;
    default:
        return QChar::isLetter(base);
    }
}

} // namespace

int32_t PreviousClusterBoundary(const LumaretDoc *document, int32_t cp)
{
    if (cp <= 0)
        return 0;
    const TextAround around = FetchAround(document, cp);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, around.text);
    finder.setPosition(std::min(cp - around.first, int32_t(around.text.size())));
    const qsizetype previous = finder.toPreviousBoundary();
    return previous < 0 ? cp - 1 : around.first + int32_t(previous);
}

int32_t NextClusterBoundary(const LumaretDoc *document, int32_t cp)
{
    if (cp >= document->userLength)
        return document->userLength;
    const TextAround around = FetchAround(document, std::max(cp, 0));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, around.text);
    finder.setPosition(std::max(cp, 0) - around.first);
    const qsizetype next = finder.toNextBoundary();
    return next < 0 ? cp + 1 : around.first + int32_t(next);
}

int32_t BackspaceStart(const LumaretDoc *document, int32_t cp)
{
    const int32_t start = PreviousClusterBoundary(document, cp);
    const QString cluster = RawTextString(document, start, cp);
    if (cluster.isEmpty())
        return start;
    const char32_t base = cluster.at(0).isHighSurrogate() && cluster.size() > 1
                              ? QChar::surrogateToUcs4(cluster.at(0), cluster.at(1))
                              : cluster.at(0).unicode();
    if (!EditedByCharacter(base))
        return start;
    // The cluster's last character, both units of a surrogate pair.
    const int32_t last = cp - 1;
    return last > start && cluster.at(last - start).isLowSurrogate() ? last - 1 : last;
}
