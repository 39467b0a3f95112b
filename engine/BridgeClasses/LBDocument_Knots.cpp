#include "LBDocument.h"

#include "LBTextServices.h"

#include "BWArray.h"
#include "SystemBeep.h"
#include "bwLog.h"
#include "bwSnippets.h"
#include "bwStrings.h"
#include "document/textFetch.h"
#include "edit/deferDisplay.h"
#include "edit/deleteText.h"
#include "edit/insertText.h"
#include "edit/registeredRange.h"
#include "edit/replaceRange.h"
#include "edit/replaceRangeCore.h"
#include "edit/undoRecord.h"
#include "host/LumaretHost.h"
#include "host/engineState.h"
#include "host/lumaretConfig.h"
#include "host/pasteboard.h"
#include "knots/checkbox.h"
#include "knots/knot.h"
#include "knots/knotEdit.h"
#include "knots/picture.h"
#include "knots/pictureRecords.h"
#include "layout/formatLine.h"
#include "links/bookmark.h"
#include "links/link.h"
#include "panes/display.h"
#include "panes/select.h"
#include "panes/selectionShow.h"
#include "formatting/brush.h"
#include "properties/propertyFetch.h"
#include "styles/style.h"
#include "text/typingHistory.h"
#include "styles/styleApply.h"

#include <algorithm>

namespace {

// Line-kink codes of the kinks a context menu offers.
constexpr int32_t kLineKinkCheckbox = 1;
constexpr int32_t kLineKinkSpecial = 3;
constexpr int32_t kLineKinkLink = 4;
constexpr int32_t kLineKinkList = 5;
constexpr int32_t kLineKinkNoAction = 12;

DocRange SelectionRange(LumaretDoc *document)
{
    const SelectState &selection = CurrentPane(document)->selectState;
    return {document, selection.firstCp, selection.limitCp};
}

// The URL (between the first and second kink) and the display text (between
// the second and third) of a link knot.
QString LinkUrl(const KnotInfo &link)
{
    return RawTextString(link.document, link.kinkCps[0] + 1, link.kinkCps[1]);
}

QString LinkDisplayText(const KnotInfo &link)
{
    return RawTextString(link.document, link.kinkCps[1] + 1, link.kinkCps[2]);
}

// The link knot at a cp; false when there is none.
bool LinkAt(LumaretDoc *document, int32_t cp, KnotInfo *link)
{
    return CpIsWithinKnot(document, cp, kKnotLink, nullptr, false) && FetchKnot(document, cp, link, kKnotLink)
           && link->kinkCount >= 3;
}

} // namespace

void LBDocument::insertCheckbox()
{
    RestartTypingHistory();
    ClearBrush();
    DocRange range = SelectionRange(m_lumaretDoc);
    SetUndoForRange(range, CurrentPane(m_lumaretDoc), kUndoReplaceRange, kUndoNameInsertCheckbox);
    documentWillChange();
    Pane *pane = CurrentPane(m_lumaretDoc);
    const bool cleared = IsColumnSelection(pane->selectState) && DeleteColumnText(m_lumaretDoc, pane, &range);
    if (InsertKnotCore(&range, CurrentPane(m_lumaretDoc), kKnotCheckbox, 0, 0, nullptr, 0, nullptr, false)) {
        CommitUndoForRange(&range);
        SelectCpsCore(m_lumaretDoc, CurrentPane(m_lumaretDoc), range.limitCp, range.limitCp, true, false);
    } else {
        CommitUndoForRange(cleared ? &range : nullptr);
    }
    documentDidChange();
}

void LBDocument::insertDivider(int32_t kind, bool magic)
{
    RestartTypingHistory();
    KinkEntry data{};
    data.value = uint32_t(kind);
    data.extra = magic ? 1 : 0;
    TurnOffSel(m_lumaretDoc, CurrentPane(m_lumaretDoc));
    const SelectState &selection = CurrentPane(m_lumaretDoc)->selectState;
    // A divider that replaces a divider keeps its paragraph's style.
    uint32_t keptStyle = kNoStyle;
    if (selection.limitCp - selection.firstCp == 1
        && CpIsWithinKnot(m_lumaretDoc, selection.firstCp, kKnotDivider, nullptr, false)) {
        PropertyRecord paragraph;
        FetchParaProps(m_lumaretDoc, CurrentPane(m_lumaretDoc), selection.firstCp, nullptr, &paragraph);
        keptStyle = paragraph.props.paraProps.styleIndex;
    }
    DocRange range = SelectionRange(m_lumaretDoc);
    const int32_t editFirst = range.firstCp;
    SetUndoForRange(range, CurrentPane(m_lumaretDoc), kUndoReplaceRange,
                    keptStyle != kNoStyle ? kUndoNameReplaceDivider : kUndoNameInsertDivider);
    documentWillChange();
    DeferDisplay();
    if (IsColumnSelection(selection))
        DeleteColumnText(m_lumaretDoc, CurrentPane(m_lumaretDoc), &range);
    else if (range.limitCp > range.firstCp && DeleteText(m_lumaretDoc, CurrentPane(m_lumaretDoc), true, false, 0))
        range.limitCp = range.firstCp;
    range.firstCp = range.limitCp;
    // The divider takes a paragraph of its own.
    DocRange paragraph;
    FetchParaProps(m_lumaretDoc, CurrentPane(m_lumaretDoc), range.firstCp, &paragraph, nullptr);
    if (range.firstCp != paragraph.firstCp) {
        InvalText(paragraph, true);
        const char16_t mark = u'\n';
        if (InsertNewText(&range, CurrentPane(m_lumaretDoc), &mark, 1,
                          CurrentPane(m_lumaretDoc)->selectState.charProps, 0, false))
            range.firstCp = range.limitCp;
    }
    const bool inserted = InsertKnotCore(&range, CurrentPane(m_lumaretDoc), kKnotDivider, 0, 0, nullptr, 1, &data, false);
    if (inserted) {
        SelectCpsCore(m_lumaretDoc, CurrentPane(m_lumaretDoc), range.limitCp, range.limitCp, true, false);
        if (keptStyle != kNoStyle) {
            FetchParaProps(m_lumaretDoc, CurrentPane(m_lumaretDoc), range.firstCp, &paragraph, nullptr);
            ApplyParaStyle(paragraph, CurrentPane(paragraph.lumaretDoc), keptStyle);
        }
    }
    const DocRange changed{m_lumaretDoc, editFirst, std::max(range.limitCp, editFirst)};
    CommitUndoForRange(&changed);
    UndeferDisplay(2);
    documentDidChange();
}

void LBDocument::insertLink(const QString &url, const std::optional<QString> &display)
{
    RestartTypingHistory();
    documentWillChange();
    InsertLink(m_lumaretDoc, CurrentPane(m_lumaretDoc), url, display.value_or(QStringLiteral("")), false);
    documentDidChange();
}

void LBDocument::createBookmark(const QString &name)
{
    RestartTypingHistory();
    documentWillChange();
    DocRange range = SelectionRange(m_lumaretDoc);
    DeferDisplay();
    SetUndoForRange(range, CurrentPane(m_lumaretDoc), kUndoReplaceRange, kUndoNameInsertBookmark);
    TurnOffSel(m_lumaretDoc, CurrentPane(m_lumaretDoc));
    Pane *pane = CurrentPane(m_lumaretDoc);
    const bool cleared = IsColumnSelection(pane->selectState) && DeleteColumnText(m_lumaretDoc, pane, &range);
    const bool made = ReplaceWithBookmark(&range, pane, guidString(), name) != kNoIndex;
    if (!made)
        range.limitCp = range.firstCp;
    UndeferDisplay(2);
    SelectCpsCore(m_lumaretDoc, CurrentPane(m_lumaretDoc), range.limitCp, range.limitCp, true, false);
    if (LBTextServices *services = CurrentLBTextServices())
        services->cancelKnotFind();
    CommitUndoForRange(made || cleared ? &range : nullptr);
    documentDidChange();
}

void LBDocument::updateBookmark(const QString &name, int32_t cp)
{
    RestartTypingHistory();
    documentWillChange();
    KnotInfo bookmark;
    if (CpIsWithinKnot(m_lumaretDoc, cp, kKnotBookmark, nullptr, false)
        && FetchKnot(m_lumaretDoc, cp, &bookmark, kKnotBookmark) && bookmark.kinkCount >= 3) {
        DocRange knot{m_lumaretDoc, bookmark.firstCp, bookmark.limitCp};
        SetUndoForRange(knot, CurrentPane(m_lumaretDoc), kUndoReplaceRange, kUndoNameRenameBookmark);
        TurnOffSel(m_lumaretDoc, CurrentPane(m_lumaretDoc));
        DocRange display{m_lumaretDoc, bookmark.kinkCps[1] + 1, bookmark.kinkCps[2]};
        const QString cleaned = WithoutKinkCharacters(cleanUp(name, false, false).value_or(QString()));
        RegisteredRange keep(&knot, 0);
        ReplaceRangeSimpleWithString(display, nullptr, cleaned);
        SelectCpsCore(m_lumaretDoc, CurrentPane(m_lumaretDoc), knot.firstCp, knot.limitCp, true, false);
        CommitUndoForRange(&knot);
    }
    documentDidChange();
}

uint64_t LBDocument::pictureCount() const
{
    return m_lumaretDoc->pictureInfos ? m_lumaretDoc->pictureInfos->count() : 0;
}

std::vector<LumaretObject *> LBDocument::pictures() const
{
    std::vector<LumaretObject *> images;
    for (uint64_t i = 0; i < pictureCount(); ++i)
        images.push_back(pictureForIndex(i));
    return images;
}

LumaretObject *LBDocument::pictureForIndex(uint64_t index) const
{
    if (index >= pictureCount())
        return nullptr;
    return m_lumaretDoc->pictureInfos->valueAt<PictureEntry>(index).image;
}

uint32_t LBDocument::addPicture(LumaretObject *image)
{
    return StorePicture(m_lumaretDoc, image, QString());
}

void LBDocument::addAndInsertPicture(LumaretObject *image)
{
    RestartTypingHistory();
    documentWillChange();
    InsertPicture(m_lumaretDoc, CurrentPane(m_lumaretDoc), image, QString(), kUndoNameInsertPicture);
    documentDidChange();
}

void LBDocument::insertPictureWithIndex(uint32_t index)
{
    RestartTypingHistory();
    documentWillChange();
    InsertPictureWithIndex(m_lumaretDoc, CurrentPane(m_lumaretDoc), index, kUndoNameInsertPicture);
    documentDidChange();
}

void LBDocument::saveKinkInfo(const FormatLineState &line)
{
    m_kinkInfos.clear();
    const uint32_t count = std::min(line.knotMarkCount, kMaxKnotMarks);
    for (uint32_t i = 0; i < count; ++i) {
        const KnotMark &mark = line.knotMarks[i];
        m_kinkInfos.push_back({mark.cp, uint32_t(mark.reserved), mark.markKind});
    }
    if (LBTextServices *services = CurrentLBTextServices())
        services->setSelectionType(this, 0);
}

void LBDocument::executeSpecial(int tag)
{
    RestartTypingHistory();
    BW_ASSERT(tag >= 0 && size_t(tag) < m_kinkInfos.size(), "Bad kink tag", return);
    const KinkInfo info = m_kinkInfos[size_t(tag)];
    if (info.lineKink == kLineKinkSpecial) {
        SelectCpsCore(m_lumaretDoc, CurrentPane(m_lumaretDoc), info.cp, info.cp + 1, true, false);
        return;
    }
    KnotInfo knot;
    if (!FetchKnot(m_lumaretDoc, info.cp, &knot, kKnotAny))
        return;
    const bool hasOwner = m_lumaretDoc->bridgeContext != 0;
    switch (info.lineKink) {
    case kLineKinkCheckbox:
        ToggleCheckbox(knot, CurrentPane(m_lumaretDoc));
        break;
    case kLineKinkLink: {
        LBLinkDialogs *dialogs = CurrentLBLinkDialogs();
        if (!hasOwner || !dialogs || knot.kinkCount < 3) {
            platform::SystemBeep();
            break;
        }
        SelectCpsCore(m_lumaretDoc, CurrentPane(m_lumaretDoc), knot.firstCp, knot.limitCp, false, false);
        const QString url = LinkUrl(knot);
        dialogs->editLink(url, LinkDisplayText(knot), m_lumaretDoc->bridgeContext,
                          url.startsWith(QLatin1String("message://"), Qt::CaseInsensitive));
        break;
    }
    case kLineKinkList:
        if (!hasOwner) {
            platform::SystemBeep();
            break;
        }
        SelectCpsCore(m_lumaretDoc, CurrentPane(m_lumaretDoc), knot.firstCp, knot.limitCp, true, false);
        if (LBTextServices *services = CurrentLBTextServices())
            services->selectFormatDomain(kDomainList, false);
        break;
    case kLineKinkNoAction:
        break;
    default:
        BW_ASSERT_FAILED("Unknown item type");
        break;
    }
}

void LBDocument::copyLink(int tag)
{
    BW_ASSERT(tag >= 0 && size_t(tag) < m_kinkInfos.size(), "Bad kink tag", return);
    KnotInfo link;
    if (LinkAt(m_lumaretDoc, m_kinkInfos[size_t(tag)].cp, &link))
        CopyLinkToPasteboard(LinkUrl(link), LinkDisplayText(link));
}

void LBDocument::openLinkFile(int tag)
{
    BW_ASSERT(tag >= 0 && size_t(tag) < m_kinkInfos.size(), "Bad kink tag", return);
    KnotInfo link;
    if (!LinkAt(m_lumaretDoc, m_kinkInfos[size_t(tag)].cp, &link))
        return;
    if (LumaretHost *host = CurrentLumaretHost())
        host->FollowLink(LinkUrl(link), !g_lumaretConfig.openFileLinks);
}

void LBDocument::deactivateLink(int tag)
{
    RestartTypingHistory();
    BW_ASSERT(tag >= 0 && size_t(tag) < m_kinkInfos.size(), "Bad kink tag", return);
    KnotInfo link;
    if (!LinkAt(m_lumaretDoc, m_kinkInfos[size_t(tag)].cp, &link))
        return;
    documentWillChange();
    DeactivateLink(link, CurrentPane(m_lumaretDoc));
    documentDidChange();
}
