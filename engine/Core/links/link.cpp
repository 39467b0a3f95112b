#include "links/link.h"

#include "edit/editChange.h"
#include "BWArrayCP.h"
#include "host/LumaretHost.h"
#include "properties/atoms.h"
#include "bwLinkAddress.h"
#include "bwPercentEncoding.h"
#include "bwSnippets.h"
#include "edit/deferDisplay.h"
#include "edit/deleteText.h"
#include "knots/knot.h"
#include "knots/knotEdit.h"
#include "knots/knotVisibility.h"
#include "formatting/moleculeRange.h"
#include "properties/propertyFetch.h"
#include "edit/registeredRange.h"
#include "edit/replaceRange.h"
#include "edit/replaceRangeCore.h"
#include "styles/style.h"
#include "edit/undoRecord.h"

#include <vector>

namespace {

inline constexpr uint8_t kCharAtomNoLink = 18;

QString WithoutQuery(const QString &url)
{
    qsizetype at = url.indexOf(u'?');
    if (at < 0)
        at = url.indexOf(u'#');
    return at < 0 ? url : url.left(at);
}

// The last component of a path; trailing slashes do not count.
QString LastPathComponent(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 || path.size() == 1 ? path : path.mid(slash + 1);
}

QString InternalLinkDisplay(const QString &url)
{
    const qsizetype fields = url.mid(10).split(u'/', Qt::SkipEmptyParts).size();
    if (fields >= 5)
        return QStringLiteral("bookmark");
    return url.mid(url.lastIndexOf(u'=') + 1);
}

QString OtherSchemeDisplay(const QString &url)
{
    const qsizetype colon = url.indexOf(u':');
    if (colon < 0)
        return url;
    qsizetype after = colon + 1;
    if (QStringView(url).mid(after).startsWith(u"//"))
        after += 2;
    return url.mid(after);
}

}  // namespace

bool _IsValidUrlChar(char16_t unit)
{
    if ((unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9'))
        return true;
    return unit < 0x80 && unit != 0 && QLatin1String("!#$%&'()*+,-./:;=?@_").contains(QLatin1Char(char(unit)));
}

QString _CleanLinkDisplayString(const QString &url, bool plain)
{
    QString display;
    if (plain) {
        display = WithoutQuery(url);
    } else if (url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
               || url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        display = WithoutQuery(url.mid(url.indexOf(u':') + 3));
    } else if (url.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        display = LastPathComponent(url.mid(7));
    } else if (url.startsWith(QLatin1String("hfquilo://"), Qt::CaseInsensitive)) {
        display = InternalLinkDisplay(url);
    } else {
        display = OtherSchemeDisplay(url);
    }
    if (display.isEmpty())
        return QString();
    display.replace(QLatin1String("Www"), QLatin1String("www"));
    // A malformed escape is shown as it stands.
    return decode(display).value_or(display);
}

bool SetLinkStrings(DocRange *range, const QString &url, const QString &display)
{
    LumaretDoc *document = range->lumaretDoc;
    KnotInfo link;
    if (!FetchKnot(document, range->firstCp, &link, kKnotLink) || link.kinkCount != 3)
        return false;
    const QString address = WithoutKinkCharacters(url);
    const QString shown = WithoutKinkCharacters(display);
    if (!ReplaceRangeSimpleWithString({document, link.kinkCps[1] + 1, link.kinkCps[2]}, nullptr, shown)
        || !ReplaceRangeSimpleWithString({document, link.kinkCps[0] + 1, link.kinkCps[1]}, nullptr,
                                         address))
        return false;
    range->firstCp = link.firstCp;
    range->limitCp = link.firstCp + 3 + int32_t(address.size() + shown.size());
    return ForceRangeToStyleId(range, nullptr, kLinkStyleId);
}

void GiveLinksTheLinkStyle(LumaretDoc *document)
{
    std::vector<int32_t> unstyled;
    const BWArrayCP &knots = *document->knots;
    for (uint64_t i = 0; i < knots.count(); ++i) {
        KinkEntry kink;
        knots.getEntry(&kink, i);
        if (kink.knotType != kKnotLink || kink.kinkRole != kKinkStart)
            continue;
        const int32_t cp = knots.cpAtIndex(i);
        PropertyRecord record;
        FetchCharProps(document, cp, nullptr, &record);
        if (!HasLinkStyle(document, record.props.charProps))
            unstyled.push_back(cp);
    }
    if (unstyled.empty())
        return;
    DeferDisplay();
    for (const int32_t cp : unstyled) {
        KnotInfo link;
        DocRange range{document, cp, cp};
        if (FetchKnot(document, cp, &link, kKnotLink)) {
            range.limitCp = link.limitCp;
            ForceRangeToStyleId(&range, nullptr, kLinkStyleId);
        }
    }
    UndeferDisplay(0);
}

bool InsertLink(LumaretDoc *document, Pane *pane, const QString &url,
                const std::optional<QString> &display, bool noUndo)
{
    const QString cleaned = cleanUp(url).value_or(QString());
    const QString shown = !display ? QString() : display->isEmpty() ? cleaned : *display;
    const QString address = NormalizeWwwLink(cleaned);

    const SelectState &selection = pane->selectState;
    DocRange range{document, selection.firstCp, selection.limitCp};
    DocRange existing{};
    const bool inLink = CpIsWithinKnot(document, range.firstCp, kKnotLink, &existing, false);
    if (inLink)
        range = existing;
    if (!noUndo)
        SetUndoForRange(range, pane, kUndoReplaceRange, kUndoNameInsertLink);
    FollowEdit(HideSelectionChange(document, pane));
    if (!inLink && IsColumnSelection(selection)) {
        if (!DeleteColumnText(document, pane, &range)) {
            if (!noUndo)
                CommitUndoForRange(nullptr);
            return false;
        }
    } else if (!inLink && range.limitCp > range.firstCp) {
        if (!DeleteTextInRange(&range, pane)) {
            if (!noUndo)
                CommitUndoForRange(nullptr);
            return false;
        }
        range.firstCp = range.limitCp = _VisibleCpCore(document, pane, range.firstCp, true, false);
    }

    RegisterRange(&range, 0);
    DeferDisplay();
    const bool newLink = range.firstCp == range.limitCp;
    if (newLink && !InsertKnotCore(&range, pane, kKnotLink, 0, 0, nullptr, 0, nullptr, false)) {
        UnregisterRange(&range);
        if (!noUndo)
            CommitUndoForRange(nullptr);
        UndeferDisplay(0);
        return false;
    }
    const bool done = SetLinkStrings(&range, address, shown);
    // Only a link made here goes again; an existing one keeps what it had.
    if (!done && newLink)
        ReplaceRangeSimple(range, nullptr, nullptr, 0);
    UnregisterRange(&range);
    if (!noUndo)
        CommitUndoForRange(&range);
    FollowEdit(SelectChange(document, pane, range.limitCp, range.limitCp, false));
    FollowEdit(HideSelectionChange(document, pane));
    UndeferDisplay(2);
    return done;
}

void DeactivateLink(const KnotInfo &link, Pane *pane)
{
    LumaretDoc *document = link.document;
    if (link.kinkCount != 3)
        return;
    DocRange range{document, link.firstCp, link.limitCp};
    SetUndoForRange(range, pane, kUndoReplaceRange, kUndoNameDeactivateLink);
    RegisterRange(&range, 0);
    DeferDisplay();
    ReplaceRangeSimple({document, link.kinkCps[1] + 1, link.kinkCps[2]}, nullptr, nullptr, 0);
    KnotInfo remaining;
    if (FetchKnot(document, range.firstCp, &remaining, kKnotLink))
        DeleteKnot(&remaining);
    // Plain text that link detection passes over.
    if (Molecule *molecule = EmptyMolecule()) {
        const uint16_t noStyle = 0;
        const uint8_t noLink = 1;
        if (AddAtomToMolecule(molecule, kPropChar, kAtomStyle, &noStyle)
            && AddAtomToMolecule(molecule, kPropChar, kCharAtomNoLink, &noLink))
            ApplyMoleculeToRange(range, nullptr, molecule, 0, true);
        FreeMolecule(molecule);
    }
    if (LumaretHost *host = CurrentLumaretHost())
        host->NoteSelectionChanged(document);
    CommitUndoForRange(&range);
    UnregisterRange(&range);
    UndeferDisplay(2);
}

bool DocContainsOnlyLink(LumaretDoc *document, KnotInfo *link)
{
    if (!document)
        return false;
    DocRange found{};
    if (!CpIsWithinKnot(document, KnotLimitCp(document, 0), kKnotLink, &found, false)
        || found.limitCp != document->userLength - 1)
        return false;
    if (link)
        FetchKnot(document, found.firstCp, link, kKnotLink);
    return true;
}
