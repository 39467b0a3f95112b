/*
 * Sends a destination to its reader by the key of the last word, and skips the group when no
 * reader fits. The generator is read here; it marks RTF written by this engine, which changes how
 * later parts such as bookmarks are read.
 */
#include "rtf/rtfDestinations.h"

#include "bwVersion.h"
#include "rtf/rtfDeclarations.h"
#include "rtf/rtfKeys.h"
#include "rtf/rtfLists.h"
#include "rtf/rtfStructures.h"
#include "rtf/rtfTokenizer.h"

RtfCode _ReadDestination(RtfParseState &state)
{
    if (state.textOnly)
        return _ScanToGroupEnd(state);
    switch (state.keyRow) {
    case RtfKey("generator"):
        return _ReadGenerator(state);
    case RtfKey("lumralpha"):
        return _ReadColorOpacities(state);
    case RtfKey("listtable"):
        return _ReadListTable(state);
    case RtfKey("listoverridetable"):
        return _ReadListOverrides(state);
    case RtfKey("bkmkstart"):
        return _StartBookmark(state);
    case RtfKey("bkmkend"):
        return _EndBookmark(state);
    case RtfKey("fldinst"):
        return _ReadFieldInstruction(state);
    case RtfKey("hfquilo_bookmarks"):
        return _ReadBookmarkNames(state);
    case RtfKey("lumrtable"):
        return _StartOwnTable(state);
    case RtfKey("lumrtag"):
        return _ReadTag(state);
    case RtfKey("shppict"):
        return _ReadShapePicture(state);
    case RtfKey("ud"):
        // The Unicode alternative of an upr group: read as any text.
        return kRtfContinue;
    default:
        return _ScanToGroupEnd(state);
    }
}

RtfCode _ReadGenerator(RtfParseState &state)
{
    // A group end as the first token means the group is empty and already closed, so scanning on
    // to a group end would swallow the one around it.
    const RtfCode code = _GetNextRtfToken(state, true, RtfTextMode::kRun);
    if (code == RtfCode::kGroupEnd)
        return kRtfContinue;
    if (RtfReadingEnded(code))
        return code;
    const std::u16string_view text = state.tokenText;
    // The text must be longer than the prefix: without a version after it, the origin stays as it
    // was.
    if (code == RtfCode::kText && text.size() > kRtfGeneratorPrefix.size() && text.starts_with(kRtfGeneratorPrefix)) {
        state.origin = RtfOrigin::kLumaret;
        const std::u16string_view version = text.substr(kRtfGeneratorPrefix.size());
        state.generatorVersion =
            EncodeDottedVersionNumber(QString::fromUtf16(version.data(), qsizetype(version.size())));
    }
    // Reached with or without a match, so the caller goes on after the group either way.
    return _ScanToGroupEnd(state);
}
