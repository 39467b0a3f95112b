#include "DraftDocuments.h"

#include "BWArrayCP.h"
#include "host/engineState.h"
#include "edit/editChange.h"
#include "edit/replaceRangeCore.h"
#include "layout/draftLayout.h"
#include "layout/locator.h"
#include "properties/propertyFetch.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <iterator>
#include <ostream>

bool operator==(const TableLine &a, const TableLine &b)
{
    return a.cp == b.cp && a.line.breakKind == b.line.breakKind && a.line.pullBack == b.line.pullBack
           && a.line.invalid == b.line.invalid && a.line.frame[0] == b.line.frame[0]
           && a.line.frame[1] == b.line.frame[1] && a.line.frame[2] == b.line.frame[2]
           && a.line.frame[3] == b.line.frame[3];
}

std::ostream &operator<<(std::ostream &out, const TableLine &line)
{
    return out << "{cp " << line.cp << " break " << line.line.breakKind << " pullBack "
               << line.line.pullBack << " invalid " << int(line.line.invalid) << " frame "
               << line.line.frame[0] << "," << line.line.frame[1] << "," << line.line.frame[2]
               << "," << line.line.frame[3] << "}";
}

std::vector<TableLine> DisplayTable(const Pane *pane)
{
    std::vector<TableLine> table;
    const DisplayLines lines = pane->displayLines;
    for (uint64_t i = 0; i < lines->count(); ++i)
        table.push_back({lines->cpAtIndex(i), lines.valueAt(i)});
    return table;
}

int32_t DisplayTableEnd(const Pane *pane)
{
    return pane->displayLines->cpAtIndex(pane->displayLines->count());
}

std::u16string LicenceParagraphs(int count)
{
    QFile file(QStringLiteral("/usr/share/common-licenses/GPL-3"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    std::u16string body;
    for (int i = 0; i < count; ++i)
        body += lines[i % lines.size()].toStdU16String() + u"\n";
    return body;
}

LineTableBlockSlots::LineTableBlockSlots(uint32_t slots) : m_saved(g_lineTableBlockSlots)
{
    g_lineTableBlockSlots = slots;
}

LineTableBlockSlots::~LineTableBlockSlots()
{
    g_lineTableBlockSlots = m_saved;
}

void DraftTest::SetUp()
{
    SetLumaretHost(&host);
}

void DraftTest::TearDown()
{
    document.reset();
    SetLumaretHost(nullptr);
}

LumaretDoc *DraftTest::Show(const std::u16string &body, bool fullHeight, const std::vector<TestKink> &kinks)
{
    return Show(LayoutDocument(body, kinks), fullHeight);
}

LumaretDoc *DraftTest::Show(LumaretDocPtr made, bool fullHeight)
{
    document = std::move(made);
    document->window = &window;
    document->docProps.ignoreMargins = 1;
    Pane *shown = CurrentPane(document.get());
    shown->hostView = &window;
    shown->fullHeight = fullHeight ? 1 : 0;
    shown->paneReady = 1;
    return document.get();
}

Pane *DraftTest::pane() const
{
    return CurrentPane(document.get());
}

bool DraftReplace(LumaretDoc *document, int32_t first, int32_t limit, const std::u16string &text)
{
    DocRange range{document, first, limit};
    return ReplaceRangeCore(&range, CurrentPane(range.lumaretDoc), nullptr, text.data(),
                            static_cast<int32_t>(text.size()), false);
}

void DraftChangeSize(LumaretDoc *document, int32_t first, int32_t limit, int16_t quarto)
{
    PropertyRecord after;
    DocRange range{document, limit, limit};
    FetchCharProps(document, limit, &range, &after);
    SetCharRun(document, limit, after);
    EditCharacters(document, first, [quarto](CharProperties &properties) { properties.quarto = quarto; });
    FollowEdit(RelayChange({document, first, limit}, false));
}

void DraftSetSize(LumaretDoc *document, int32_t first, int32_t limit, int16_t quarto)
{
    DraftChangeSize(document, first, limit, quarto);
    InvalAfterEdit(document);
}

bool RandomDraftEdit(LumaretDoc *document, std::mt19937 &random)
{
    static const std::u16string words[] = {u"a", u"lorem ", u" ipsum dolor", u"Wide WWWW words ", u"\n",
                                           u"\n\n", u"x\ny"};
    const int32_t length = document->userLength - kBodyStart;
    const int32_t at = kBodyStart + static_cast<int32_t>(random() % std::max(length, 1));
    const int32_t span = std::min<int32_t>(1 + random() % 40, document->userLength - at);
    switch (random() % 5) {
    case 0:
        return DraftReplace(document, at, at, words[random() % std::size(words)]);
    case 1:
        return length <= 200 || DraftReplace(document, at, at + span, u"");
    case 2: {
        // A paragraph join: the next paragraph mark goes.
        const std::u16string text = DocumentText(document);
        const std::size_t mark = text.find(u'\n', at);
        if (mark == std::u16string::npos || static_cast<int32_t>(mark) + 1 >= document->userLength)
            return true;
        return DraftReplace(document, static_cast<int32_t>(mark), static_cast<int32_t>(mark) + 1, u"");
    }
    case 3:
        return DraftReplace(document, at, at, u"\n");
    default:
        DraftSetSize(document, at, at + span, static_cast<int16_t>(24 + 8 * (random() % 8)));
        return true;
    }
}

std::vector<LocatedPoint> LocatePoints(LumaretDoc *document, const std::vector<QPointF> &points)
{
    std::vector<LocatedPoint> found;
    for (const QPointF &point : points) {
        PointLocator locator;
        locator.doc = document;
        locator.pane = CurrentPane(document);
        LocatePointInDoc(point.x(), point.y(), &locator, kLocateNearest);
        LocatedPoint located{locator.cp, locator.lineIndex, locator.zone, locator.endOfLine, {}};
        if (locator.cp != kNoCp) {
            PointLocator at;
            at.doc = document;
            at.pane = CurrentPane(document);
            at.cp = locator.cp;
            GetRectContainingCp(&at, false, &located.character);
        }
        found.push_back(located);
    }
    return found;
}
