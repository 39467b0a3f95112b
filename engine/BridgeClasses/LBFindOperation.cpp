/*
 * Repeats one find over a private copy of the document, each search going on from the selection
 * that the match before left in that copy. Kind, pattern and options are fixed at construction, so
 * the scan does not depend on later changes to the find state. The matches gather in a list that
 * delivery records in the live document.
 */
#include "LBFindOperation.h"

#include "LBDocument.h"
#include "find/find.h"
#include "text/caretCodes.h"

namespace {

QString TranslatedPattern(QString findString)
{
    TranslateCodes(&findString, true);
    return findString;
}

} // namespace

// The wrap bit is removed because a wrapping search would come round to the first match again; the
// from-start bit is removed because the scan adds it for its first search only.
LBFindOperation::LBFindOperation(const LumaretDoc *document)
    : LBBackgroundOperation(LBOperationKind::Find, document, QStringLiteral("lumaret.find")),
      m_findType(CurrentFindType()),
      m_pattern(CurrentFindString()),
      m_options(CurrentFindOptions() & ~(kFindWrap | kFindFromStart))
{
}

LBFindOperation::LBFindOperation(const LumaretDoc *document, const QString &findString, uint32_t options)
    : LBBackgroundOperation(LBOperationKind::Find, document, QStringLiteral("lumaret.find")),
      m_pattern(TranslatedPattern(findString)),
      m_options(options & ~(kFindWrap | kFindFromStart))
{
    // Set in the body because the type is derived from the translated pattern, and m_findType,
    // declared before m_pattern, would be initialized before it. An empty pattern gives a find
    // that matches nothing.
    m_findType = m_pattern.isEmpty() ? kFindNothing : FindTypeOfPattern(m_pattern);
}

bool LBFindOperation::findNext(LumaretDoc *copy, bool fromStart)
{
    switch (m_findType) {
    case kFindText:
        return FindText(copy, ViewlessPane(copy), m_pattern, m_options | (fromStart ? kFindFromStart : 0), true,
                        cancelFlag(), true);
    case kFindCheckbox:
    case kFindLink:
    case kFindDivider:
    case kFindPicture:
    case kFindVariable:
        return FindKnot(copy, ViewlessPane(copy), m_findType, true, fromStart, cancelFlag(), true);
    default:
        return false;
    }
}

bool LBFindOperation::scan(const LumaretDoc *copy)
{
    // The copy is this worker's own: the find moves its selection from match to match.
    LumaretDoc *document = const_cast<LumaretDoc *>(copy);
    int32_t lastLimit = 0;
    for (bool fromStart = true; findNext(document, fromStart); fromStart = false) {
        const SelectState &found = ViewlessPane(document)->selectState;
        // Guards against a search that does not advance: after a match of 10 to 14, one starting
        // at 14 is kept, while one starting at 12 or an empty one ends the scan.
        if (found.firstCp < lastLimit || found.limitCp <= found.firstCp)
            break;
        m_matches.emplace_back(found.firstCp, found.limitCp);
        lastLimit = found.limitCp;
    }
    return !isCancelled();
}

void LBFindOperation::deliver(LBDocument *document)
{
    if (sequenceID() != document->findSequenceID())
        return;
    for (const auto &[first, limit] : m_matches)
        document->recordFoundText(first, limit);
}
