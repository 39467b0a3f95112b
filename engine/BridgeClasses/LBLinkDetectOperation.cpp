#include "LBLinkDetectOperation.h"

#include "BWArrayCP.h"
#include "LBDocument.h"
#include "document/textFetch.h"
#include "knots/knot.h"
#include "links/link.h"
#include "links/proofState.h"
#include "links/typedAddress.h"
#include "properties/propertyFetch.h"

#include <QChar>
#include <QTimer>

namespace {

// Knots whose text is scanned: the scan steps inside them.
bool HoldsScannedText(uint32_t knotType)
{
    return knotType == kKnotList || knotType == kKnotNote || knotType == kKnotTable || knotType == kKnotRow;
}

// Where a stretch's scan starts: inside a knot whose text is not scanned
// (a link, a bookmark...) after that knot and every such knot around it;
// otherwise at the start of the word the stretch begins in, so that an
// address partly scanned before is seen whole.
int32_t ScanStart(LumaretDoc *document, UnitReader &units, int32_t cp)
{
    KnotInfo knot;
    bool climbed = false;
    if (!CpLiesInNoKnot(document, cp) && FetchKnot(document, cp, &knot, kKnotAny)) {
        while (knot.firstCp < cp && cp < knot.limitCp && !HoldsScannedText(knot.kink.knotType)) {
            cp = knot.limitCp;
            climbed = true;
            KnotInfo outer;
            if (!FindOuterKnot(knot, &outer))
                break;
            knot = outer;
        }
    }
    if (climbed)
        return cp;
    while (cp > 1) {
        const char16_t before = units.at(cp - 1);
        if (IsKinkUnit(before) || QChar::isSpace(before))
            break;
        --cp;
    }
    return cp;
}

// The cp after the kink at cp that the walk steps to: inside a list, note,
// table or row and past an end kink by one, past every other knot whole.
int32_t StepOverKink(LumaretDoc *document, int32_t cp)
{
    KinkEntry kink;
    if (!KinkEntryAtCp(document, cp, &kink) || kink.kinkRole == kKinkEnd || HoldsScannedText(kink.knotType))
        return cp + 1;
    DocRange knot{document, cp, cp};
    if (CpIsWithinKnot(document, cp, kink.knotType, &knot, false) && knot.limitCp > cp)
        return knot.limitCp;
    return cp + 1;
}

bool SuppressesLinks(LumaretDoc *document, const TypedAddress &address)
{
    for (int32_t cp = address.firstCp; cp < address.limitCp;) {
        DocRange run{document, cp, cp};
        PropertyRecord record;
        FetchCharProps(document, cp, &run, &record);
        if (record.props.charProps.suppressLink)
            return true;
        cp = std::max(run.limitCp, cp + 1);
    }
    return false;
}

QString AddressText(LumaretDoc *document, const TypedAddress &address)
{
    QString text(address.limitCp - address.firstCp, Qt::Uninitialized);
    UnitReader units(document);
    for (int32_t cp = address.firstCp; cp < address.limitCp; ++cp)
        text[cp - address.firstCp] = QChar(units.at(cp));
    return text;
}

} // namespace

LBLinkDetectOperation::LBLinkDetectOperation(const LumaretDoc *document, std::pair<int32_t, int32_t> selection,
                                             uint32_t sequence)
    : LBBackgroundOperation(LBOperationKind::Links, document, QStringLiteral("lumaret.link")), m_selection(selection)
{
    m_result.sequence = sequence;
}

bool LBLinkDetectOperation::scan(const LumaretDoc *copy)
{
    // The snapshot is this worker's own.
    auto *document = const_cast<LumaretDoc *>(copy);
    const BWArrayCP *states = document->proofScanStates;
    if (!states || states->count() == 0)
        return false;
    int32_t cp = 0;
    while (cp < document->documentLength) {
        if (isCancelled())
            return false;
        // The next run not yet scanned for links, from the one that holds cp.
        uint64_t run = states->indexOfCp(cp);
        while (run < states->count() && states->valueAt<ProofStates>(run).link != 0)
            ++run;
        if (run >= states->count())
            break;
        const int32_t first = std::max(cp, states->cpAtIndex(run));
        uint64_t next = run + 1;
        while (next < states->count() && states->valueAt<ProofStates>(next).link == 0)
            ++next;
        const int32_t limit = next < states->count() ? states->cpAtIndex(next) : document->documentLength;
        const Walk walked = walkStretch(document, first, limit);
        if (walked == Walk::Cancelled)
            return false;
        if (walked == Walk::Found)
            return true;
        cp = limit;
    }
    // A waiting address goes over when nothing else was found; an empty
    // result only when something was scanned.
    return m_candidate || !m_result.scanned.empty();
}

LBLinkDetectOperation::Walk LBLinkDetectOperation::walkStretch(LumaretDoc *document, int32_t first, int32_t limit)
{
    UnitReader units(document);
    const int32_t start = ScanStart(document, units, first);
    int32_t recordFrom = std::min(first, start);
    int32_t cp = start;
    while (cp < limit) {
        if (isCancelled())
            return Walk::Cancelled;
        const char16_t unit = units.at(cp);
        if (IsKinkUnit(unit)) {
            cp = StepOverKink(document, cp);
            continue;
        }
        if (unit != u'.' && unit != u':') {
            ++cp;
            continue;
        }
        const std::optional<TypedAddress> address = AddressAt(document, units, cp);
        if (!address) {
            ++cp;
            continue;
        }
        if (SuppressesLinks(document, *address)) {
            cp = address->limitCp;
            continue;
        }
        const bool touches = m_selection.first <= address->limitCp && m_selection.second >= address->firstCp;
        if (!touches) {
            const QString display = _CleanLinkDisplayString(AddressText(document, *address), address->addScheme);
            if (display.isEmpty()) {
                ++cp;
                continue;
            }
            record(recordFrom, address->firstCp);
            m_result.firstCp = address->firstCp;
            m_result.limitCp = address->limitCp;
            m_result.display = display;
            m_result.addScheme = address->addScheme;
            m_result.wait = false;
            return Walk::Found;
        }
        record(recordFrom, address->firstCp);
        const ProofStates states = document->proofScanStates->valueAt<ProofStates>(
            document->proofScanStates->indexOfCp(address->firstCp));
        if (states.link != 0 || !m_candidate) {
            m_result.firstCp = address->firstCp;
            m_result.limitCp = address->limitCp;
            m_result.addScheme = address->addScheme;
            m_result.wait = true;
            m_candidate = true;
            if (states.link != 0)
                return Walk::Found;
        }
        cp = address->limitCp;
        recordFrom = cp;
    }
    record(recordFrom, limit);
    return Walk::Done;
}

void LBLinkDetectOperation::record(int32_t first, int32_t limit)
{
    if (limit > first)
        m_result.scanned.emplace_back(first, limit);
}

// The conversion edits the text, which cancels the document's operations:
// it follows from the event loop, after this operation has been let go.
void LBLinkDetectOperation::deliver(LBDocument *document)
{
    QTimer::singleShot(0, [document, result = m_result] {
        if (LBDocument::isDocument(document))
            document->convertLink(result);
    });
}
