/*
 * Inserts and changes knots such as checkboxes, tags, dividers, links, bookmarks and pictures at
 * the pane's selection, and carries out menu actions on kinks. The edits run between
 * documentWillChange and documentDidChange; those that keep their own undo set it up before the
 * first change and commit it with the range as it ends up, which a RegisteredRange keeps in step
 * with nested edits. saveKinkInfo stores a list of kinks, and the tag methods index into it, so a
 * tag holds good only until the next save.
 */
#include "LBPaneEditor.h"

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
#include "edit/editChange.h"
#include "edit/editRange.h"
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
#include "panes/select.h"
#include "panes/selectionShow.h"
#include "formatting/brush.h"
#include "formatting/moleculeRange.h"
#include "formatMolecules.h"
#include "document/document.h"
#include "properties/formatKeys.h"
#include "properties/molecule.h"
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

DocRange SelectionRange(LumaretDoc *document, const Pane *pane)
{
    const SelectState &selection = pane->selectState;
    return {document, selection.firstCp, selection.limitCp};
}

// The URL (between the first and second kink) and the display text (between
// the second and third) of a link knot.
QString LinkUrl(const KnotInfo &link)
{
    // The first position after a kink starts the text, and the next kink is its exclusive limit.
    // With kinks at 10, 25 and 31 the URL is 11 to 25 and the display text 26 to 31.
    return RawTextString(link.document, link.kinkCps[0] + 1, link.kinkCps[1]);
}

QString LinkDisplayText(const KnotInfo &link)
{
    return RawTextString(link.document, link.kinkCps[1] + 1, link.kinkCps[2]);
}

// The link knot at a cp; false when there is none.
bool LinkAt(LumaretDoc *document, int32_t cp, KnotInfo *link)
{
    // Three kinks are required because LinkUrl and LinkDisplayText read the first three entries
    // without a check of their own.
    return CpIsWithinKnot(document, cp, kKnotLink, nullptr, false) && FetchKnot(document, cp, link, kKnotLink)
           && link->kinkCount >= 3;
}

} // namespace

void LBPaneEditor::insertCheckbox()
{
    RestartTypingHistory();
    ClearBrush();
    DocRange range = SelectionRange(m_lumaretDoc, m_pane);
    // The undo record is set while the range still describes the old text; the column delete below
    // already changes it.
    SetUndoForRange(range, m_pane, kUndoReplaceRange, kUndoNameInsertCheckbox);
    m_document.documentWillChange();
    // A column block cannot be replaced as one run of text, so its cells are emptied first and the
    // range is passed along to be updated.
    const bool cleared = IsColumnSelection(m_pane->selectState) && DeleteColumnText(m_lumaretDoc, m_pane, &range);
    if (InsertKnotCore(&range, m_pane, kKnotCheckbox, 0, 0, nullptr, 0, nullptr, false)) {
        CommitUndoForRange(&range);
        SelectCpsCore(m_lumaretDoc, m_pane, range.limitCp, range.limitCp, true, false);
    } else {
        // A refused insert may still have emptied the columns. That change needs its undo
        // committed; with nothing changed, null is passed.
        CommitUndoForRange(cleared ? &range : nullptr);
    }
    m_document.documentDidChange();
}

// With overwrite the tag replaces the selection; without it the tag goes in after the selection,
// at a place adjusted as for a paste. True means that both the knot and its GUID are in the text.
bool LBPaneEditor::insertTag(const QString &guid, bool overwrite)
{
    RestartTypingHistory();
    ClearBrush();
    TurnOffSel(m_lumaretDoc, m_pane);
    DocRange range = SelectionRange(m_lumaretDoc, m_pane);
    if (!overwrite) {
        range.firstCp = range.limitCp;
        AdjustRangeForPaste(&range, m_pane);
    }
    SetUndoForRange(range, m_pane, kUndoReplaceRange, kUndoNameInsertTag);
    m_document.documentWillChange();
    DeferDisplay();
    const bool cleared = IsColumnSelection(m_pane->selectState) && DeleteColumnText(m_lumaretDoc, m_pane, &range);
    KinkEntry data{};
    bool made = InsertKnotCore(&range, m_pane, kKnotTag, 0, 0, nullptr, 1, &data, false);
    // The new knot is just its two kinks. If it stands at 40 to 42, limitCp - 1 is 41, the place
    // between them.
    if (made) {
        // The knot's text, between its two kinks, is the GUID.
        DocRange content{m_lumaretDoc, range.limitCp - 1, range.limitCp - 1};
        // The range must grow with the GUID typed inside it, since the selection and the undo
        // commit below use its limit.
        RegisteredRange keep(&range, 0);
        made = ReplaceRangeWithString(&content, m_pane, guid);
        // A tag without its GUID is of no use, so the empty knot is taken out again.
        if (!made)
            ReplaceRangeSimple(range, nullptr, nullptr, 0);
    }
    UndeferDisplay(2);
    if (made)
        SelectCpsCore(m_lumaretDoc, m_pane, range.firstCp, range.limitCp, true, false);
    // The commit gets a range if either the tag or the column delete changed the text.
    CommitUndoForRange(made || cleared ? &range : nullptr);
    m_document.documentDidChange();
    return made;
}

// Deletes the selection, splits the paragraph if the place is not at a paragraph start, and then
// inserts the divider. The caret ends up behind it.
void LBPaneEditor::insertDivider(int32_t kind, bool magic)
{
    RestartTypingHistory();
    KinkEntry data{};
    data.value = uint32_t(kind);
    data.extra = magic ? 1 : 0;
    TurnOffSel(m_lumaretDoc, m_pane);
    const SelectState &selection = m_pane->selectState;
    // A divider that replaces a divider keeps its paragraph's style.
    uint32_t keptStyle = kNoStyle;
    // The style is read now because the old divider is deleted further down. It also decides the
    // name of the undo step.
    if (selection.limitCp - selection.firstCp == 1
        && CpIsWithinKnot(m_lumaretDoc, selection.firstCp, kKnotDivider, nullptr, false)) {
        PropertyRecord paragraph;
        FetchParaProps(m_lumaretDoc, m_pane, selection.firstCp, nullptr, &paragraph);
        keptStyle = paragraph.props.paraProps.styleIndex;
    }
    DocRange range = SelectionRange(m_lumaretDoc, m_pane);
    // range.firstCp moves on past an inserted mark, so the place where the edit began is kept for
    // the undo commit.
    const int32_t editFirst = range.firstCp;
    SetUndoForRange(range, m_pane, kUndoReplaceRange,
                    keptStyle != kNoStyle ? kUndoNameReplaceDivider : kUndoNameInsertDivider);
    m_document.documentWillChange();
    DeferDisplay();
    // DeleteText works on the pane's selection and does not know this range, so the range is
    // closed up by hand. If the delete is refused, the range closes at its end and the divider
    // goes in after the old text.
    if (IsColumnSelection(selection))
        DeleteColumnText(m_lumaretDoc, m_pane, &range);
    else if (range.limitCp > range.firstCp && DeleteText(m_lumaretDoc, m_pane, true, false, 0))
        range.limitCp = range.firstCp;
    range.firstCp = range.limitCp;
    // The divider takes a paragraph of its own.
    DocRange paragraph;
    FetchParaProps(m_lumaretDoc, m_pane, range.firstCp, &paragraph, nullptr);
    // In a paragraph at 20 to 35 with the place at 28, a mark goes in at 28 and the divider
    // follows at 29. At a paragraph start no mark is needed.
    if (range.firstCp != paragraph.firstCp) {
        FollowEdit(RelayChange(paragraph, true));
        const char16_t mark = u'\n';
        if (InsertNewText(&range, m_pane, &mark, 1,
                          m_pane->selectState.charProps, 0, false))
            range.firstCp = range.limitCp;
    }
    const bool inserted = InsertKnotCore(&range, m_pane, kKnotDivider, 0, 0, nullptr, 1, &data, false);
    if (inserted) {
        SelectCpsCore(m_lumaretDoc, m_pane, range.limitCp, range.limitCp, true, false);
        if (keptStyle != kNoStyle) {
            // The paragraph is fetched again because the insert has changed it; the kept style
            // goes on the one the divider now stands in.
            FetchParaProps(m_lumaretDoc, m_pane, range.firstCp, &paragraph, nullptr);
            ApplyParaStyle(paragraph, m_pane, keptStyle);
        }
    }
    // Covers everything from the start of the old selection to the end of the divider, including
    // an inserted mark. The max keeps the range from turning backwards.
    const DocRange changed{m_lumaretDoc, editFirst, std::max(range.limitCp, editFirst)};
    CommitUndoForRange(&changed);
    UndeferDisplay(2);
    m_document.documentDidChange();
}

void LBPaneEditor::insertLink(const QString &url, const std::optional<QString> &display)
{
    RestartTypingHistory();
    m_document.documentWillChange();
    InsertLink(m_lumaretDoc, m_pane, url, display.value_or(QStringLiteral("")), false);
    m_document.documentDidChange();
}

// Puts a bookmark with a new GUID and the given name in place of the selection. Whether or not it
// succeeds, the caret is set and a running knot search is cancelled.
void LBPaneEditor::createBookmark(const QString &name)
{
    RestartTypingHistory();
    m_document.documentWillChange();
    DocRange range = SelectionRange(m_lumaretDoc, m_pane);
    DeferDisplay();
    SetUndoForRange(range, m_pane, kUndoReplaceRange, kUndoNameInsertBookmark);
    TurnOffSel(m_lumaretDoc, m_pane);
    const bool cleared = IsColumnSelection(m_pane->selectState) && DeleteColumnText(m_lumaretDoc, m_pane, &range);
    const bool made = ReplaceWithBookmark(&range, m_pane, guidString(), name) != kNoIndex;
    // After a refusal the range closes at its start, which is where the caret then goes.
    if (!made)
        range.limitCp = range.firstCp;
    UndeferDisplay(2);
    SelectCpsCore(m_lumaretDoc, m_pane, range.limitCp, range.limitCp, true, false);
    if (LBTextServices *services = CurrentLBTextServices())
        services->cancelKnotFind();
    // As with a tag, emptied columns alone are reason enough to commit a range.
    CommitUndoForRange(made || cleared ? &range : nullptr);
    m_document.documentDidChange();
}

// Returns false, with the document untouched, for an empty list, a locked document, or when no
// line could be made. After the insert the new lines are selected.
bool LBPaneEditor::insertLinkLines(const std::vector<std::pair<QString, QString>> &links)
{
    if (links.empty() || m_document.isLocked())
        return false;
    // The lines are made in a document of their own, then take the
    // selection's place in one edit.
    const LumaretDocPtr scratch = NewLumaretDoc(kDocMove);
    if (!scratch)
        return false;
    Pane *scratchPane = ViewlessPane(scratch.get());
    // The body starts where the knot at position 0 ends.
    const int32_t scratchBody = KnotLimitCp(scratch.get(), 0);
    SelectCpsCore(scratch.get(), scratchPane, scratchBody, scratchBody, false, false);
    // A refusal ends the loop but not the method: the lines made before it still go into the
    // document.
    for (const auto &[url, name] : links) {
        if (!InsertLink(scratch.get(), scratchPane, url, name, true) ||
            !InsertTextOverSel(scratch.get(), scratchPane, u"\n", 1, kUndoNameNone, false))
            break;
    }
    // The scratch document's last character is left out, so an empty result shows as a limit at or
    // before the start.
    const DocRange lines{scratch.get(), scratchBody, scratch->userLength - 1};
    if (lines.limitCp <= lines.firstCp)
        return false;

    RestartTypingHistory();
    m_document.documentWillChange();
    DocRange target = SelectionRange(m_lumaretDoc, m_pane);
    // The lines take the font and size found where they go.
    PropertyRecord found;
    // Read before the replace, while the text at the target still has the formatting to match.
    FetchCharProps(m_lumaretDoc, target.firstCp, nullptr, &found);
    const MoleculePtr fontAndSize(EmptyMolecule());
    // If the molecule or one of its atoms cannot be made, the lines go in all the same, without
    // the matched font and size.
    const bool made = fontAndSize &&
                      AddNumberAtom(fontAndSize.get(), kPropChar, uint32_t(AtomIdForFormatKey(QStringLiteral("font"))),
                                    found.props.charProps.fontIndex) &&
                      AddNumberAtom(fontAndSize.get(), kPropChar, uint32_t(AtomIdForFormatKey(QStringLiteral("size"))),
                                    found.props.charProps.quarto);
    SetUndoForRange(target, m_pane, kUndoReplaceRange, kUndoNameInsertContents);
    TurnOffSel(m_lumaretDoc, m_pane);
    const bool inserted = ReplaceRangeCore(&target, m_pane, &lines, nullptr, 0, false);
    // Formatting comes after the insert, when target covers the new lines, and before the commit,
    // so that one range closes both changes.
    if (inserted && made)
        ApplyMoleculeToRange(target, m_pane, fontAndSize.get(), kUndoNameNone, false);
    if (inserted)
        SelectCpsCore(m_lumaretDoc, m_pane, target.firstCp, target.limitCp, true, false);
    CommitUndoForRange(inserted ? &target : nullptr);
    m_document.documentDidChange();
    return inserted;
}

// Changes only the display text, between the second and third kink; what stands between the first
// two stays. A position outside a bookmark changes nothing.
void LBPaneEditor::updateBookmark(const QString &name, int32_t cp)
{
    RestartTypingHistory();
    m_document.documentWillChange();
    KnotInfo bookmark;
    if (CpIsWithinKnot(m_lumaretDoc, cp, kKnotBookmark, nullptr, false)
        && FetchKnot(m_lumaretDoc, cp, &bookmark, kKnotBookmark) && bookmark.kinkCount >= 3) {
        DocRange knot{m_lumaretDoc, bookmark.firstCp, bookmark.limitCp};
        SetUndoForRange(knot, m_pane, kUndoReplaceRange, kUndoNameRenameBookmark);
        TurnOffSel(m_lumaretDoc, m_pane);
        DocRange display{m_lumaretDoc, bookmark.kinkCps[1] + 1, bookmark.kinkCps[2]};
        // Kink characters mark the structure of knots, so one inside the name would upset the
        // bookmark it is written into.
        const QString cleaned = WithoutKinkCharacters(cleanUp(name, false, false).value_or(QString()));
        // The new name may be longer or shorter than the old one. Following the edit lets the
        // selection and the undo commit cover the whole knot as it is now.
        RegisteredRange keep(&knot, 0);
        ReplaceRangeSimpleWithString(display, nullptr, cleaned);
        SelectCpsCore(m_lumaretDoc, m_pane, knot.firstCp, knot.limitCp, true, false);
        CommitUndoForRange(&knot);
    }
    m_document.documentDidChange();
}

void LBPaneEditor::addAndInsertPicture(LumaretObject *image)
{
    RestartTypingHistory();
    m_document.documentWillChange();
    InsertPicture(m_lumaretDoc, m_pane, image, QString(), kUndoNameInsertPicture);
    m_document.documentDidChange();
}

void LBPaneEditor::insertPictureWithIndex(uint32_t index)
{
    RestartTypingHistory();
    m_document.documentWillChange();
    InsertPictureWithIndex(m_lumaretDoc, m_pane, index, kUndoNameInsertPicture);
    m_document.documentDidChange();
}

void LBPaneEditor::saveKinkInfo(const FormatLineState &line)
{
    std::vector<KinkInfo> infos;
    // The line's own count may be larger than what is read; no more than kMaxKnotMarks entries are
    // taken. An entry's place in the list is the tag used later.
    const uint32_t count = std::min(line.knotMarkCount, kMaxKnotMarks);
    for (uint32_t i = 0; i < count; ++i) {
        const KnotMark &mark = line.knotMarks[i];
        infos.push_back({mark.cp, uint32_t(mark.reserved), mark.markKind});
    }
    saveKinkInfo(std::move(infos));
}

void LBPaneEditor::saveKinkInfo(std::vector<KinkInfo> infos)
{
    // The whole list is replaced, which ends the use of tags given out before. The text services
    // are told only after the new list is in place.
    m_kinkInfos = std::move(infos);
    if (LBTextServices *services = CurrentLBTextServices())
        services->setSelectionType(&m_document, m_pane, 0);
}

// Acts on the saved kink by its line-kink code: toggles a checkbox, opens the link dialog, or
// selects a list and shows its format settings. A special character is only selected.
void LBPaneEditor::executeSpecial(int tag)
{
    RestartTypingHistory();
    BW_ASSERT(tag >= 0 && size_t(tag) < m_kinkInfos.size(), "Bad kink tag", return);
    // Taken as a copy, so that a new list saved during the calls below cannot change the entry in
    // use.
    const KinkInfo info = m_kinkInfos[size_t(tag)];
    // Handled before the knot lookup, since it needs just the one character at the saved position.
    if (info.lineKink == kLineKinkSpecial) {
        SelectCpsCore(m_lumaretDoc, m_pane, info.cp, info.cp + 1, true, false);
        return;
    }
    KnotInfo knot;
    // The text may have changed since the kinks were saved; with no knot at the position there is
    // nothing to act on.
    if (!FetchKnot(m_lumaretDoc, info.cp, &knot, kKnotAny))
        return;
    const bool hasOwner = m_lumaretDoc->bridgeContext != 0;
    switch (info.lineKink) {
    case kLineKinkCheckbox:
        ToggleCheckbox(knot, m_pane);
        break;
    case kLineKinkLink: {
        LBLinkDialogs *dialogs = CurrentLBLinkDialogs();
        // The dialog needs an owner, and the URL and display text need three kinks; if one of
        // these is wanting, the user hears a beep.
        if (!hasOwner || !dialogs || knot.kinkCount < 3) {
            platform::SystemBeep();
            break;
        }
        SelectCpsCore(m_lumaretDoc, m_pane, knot.firstCp, knot.limitCp, false, false);
        const QString url = LinkUrl(knot);
        // The last argument tells the dialog whether the URL has the message scheme, in upper or
        // lower case.
        dialogs->editLink(url, LinkDisplayText(knot), m_lumaretDoc->bridgeContext,
                          url.startsWith(QLatin1String("message://"), Qt::CaseInsensitive));
        break;
    }
    case kLineKinkList:
        // The list's settings are shown only for a document with an owner, as with links.
        if (!hasOwner) {
            platform::SystemBeep();
            break;
        }
        SelectCpsCore(m_lumaretDoc, m_pane, knot.firstCp, knot.limitCp, true, false);
        if (LBTextServices *services = CurrentLBTextServices())
            services->selectFormatDomain(kDomainList);
        break;
    case kLineKinkNoAction:
        break;
    default:
        BW_ASSERT_FAILED("Unknown item type");
        break;
    }
}

// The saved position is checked again for a link, so a tag whose link has gone leaves the
// pasteboard alone.
void LBPaneEditor::copyLink(int tag)
{
    BW_ASSERT(tag >= 0 && size_t(tag) < m_kinkInfos.size(), "Bad kink tag", return);
    KnotInfo link;
    if (LinkAt(m_lumaretDoc, m_kinkInfos[size_t(tag)].cp, &link))
        CopyLinkToPasteboard(LinkUrl(link), LinkDisplayText(link));
}

void LBPaneEditor::openLinkFile(int tag)
{
    BW_ASSERT(tag >= 0 && size_t(tag) < m_kinkInfos.size(), "Bad kink tag", return);
    KnotInfo link;
    if (!LinkAt(m_lumaretDoc, m_kinkInfos[size_t(tag)].cp, &link))
        return;
    // The second argument is the openFileLinks setting turned round: it is true when the setting
    // is off.
    if (LumaretHost *host = CurrentLumaretHost())
        host->FollowLink(LinkUrl(link), !g_lumaretConfig.openFileLinks);
}

void LBPaneEditor::deactivateLink(int tag)
{
    RestartTypingHistory();
    BW_ASSERT(tag >= 0 && size_t(tag) < m_kinkInfos.size(), "Bad kink tag", return);
    KnotInfo link;
    // The check comes before documentWillChange, so a tag without a link announces no change.
    if (!LinkAt(m_lumaretDoc, m_kinkInfos[size_t(tag)].cp, &link))
        return;
    m_document.documentWillChange();
    DeactivateLink(link, m_pane);
    m_document.documentDidChange();
}
