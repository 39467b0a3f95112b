#include "TestDocuments.h"

#include "BWArray.h"
#include "BWArrayCP.h"
#include "document/document.h"
#include "host/engineState.h"
#include "knots/knot.h"
#include "properties/property.h"
#include "document/textFetch.h"

#include <gtest/gtest.h>

#include <cstring>

LumaretDocPtr DocumentWithBody(const std::u16string &body, const std::vector<TestKink> &kinks,
                               int32_t docType)
{
    LumaretDocPtr document = NewLumaretDoc(docType);
    LumaretDoc *doc = document.get();
    const int32_t length = kBodyStart + static_cast<int32_t>(body.size()) + 1;

    // The new text goes into a chunk of its own, which becomes the only piece.
    char16_t *chunk = static_cast<char16_t *>(malloc(size_t(length) * sizeof(char16_t)));
    std::memcpy(chunk, DocumentTextPtr(doc, 0, nullptr), kBodyStart * sizeof(char16_t));
    std::memcpy(chunk + kBodyStart, body.data(), body.size() * sizeof(char16_t));
    chunk[length - 1] = u'\n';
    for (const TestKink &kink : kinks) {
        const KnotDescriptor &descriptor = KnotDescriptorFor(kink.knotType);
        chunk[kBodyStart + kink.offset] = kink.kinkRole == kKinkStart    ? kKinkInLine
                                          : kink.kinkRole == kKinkMiddle ? descriptor.midChar
                                                                         : descriptor.endChar;
    }
    doc->chunks->addEntry(&chunk);
    doc->pieces->replaceEntryAtIndex(0, &chunk);
    doc->lastChunkLength = static_cast<uint32_t>(length);
    doc->lastChunkFree = 0;
    doc->documentLength = length;
    doc->userLength = length - 1;

    for (BWArrayCP *table : {doc->pieces, doc->knots, doc->charRuns, doc->paraRuns,
                             doc->bookmarkKnots, doc->chapterKnots, doc->listKnots, doc->tableKnots,
                             doc->proofScanStates, doc->findLocations, doc->spellingLocations,
                             doc->listLevelCache})
        table->setMaxCp(length);
    for (uint32_t i = 0; i < doc->paneCount; ++i)
        doc->panes[i].displayLines->setMaxCp(doc->userLength);

    for (const TestKink &kink : kinks) {
        const KinkEntry entry{kink.knotType, kink.kinkRole, kink.propertyIndex, 0, 0, 0, 0};
        const int32_t cp = kBodyStart + kink.offset;
        EXPECT_TRUE(doc->knots->insertEntry(&entry, doc->knots->count(), cp));
        BWArrayCP *positions = kink.knotType == kKnotList       ? doc->listKnots
                               : kink.knotType == kKnotTable    ? doc->tableKnots
                               : kink.knotType == kKnotBookmark ? doc->bookmarkKnots
                                                                : nullptr;
        if (positions && kink.kinkRole == kKinkStart)
            positions->insertEntry(nullptr, positions->count(), cp);
    }
    return document;
}

std::u16string DocumentText(const LumaretDoc *document)
{
    std::u16string text;
    for (int32_t cp = 0; cp < document->documentLength; ++cp)
        text += CharacterAtCp(document, cp);
    return text;
}

namespace {

void SetRun(LumaretDoc *document, BWArrayCP *runs, int32_t cp, const PropertyRecord &record)
{
    const uint32_t index = IndexForProperties(document, record);
    const uint64_t at = runs->indexOfCpAfter(cp);
    if (at < runs->count() && runs->cpAtIndex(at) == cp)
        runs->replaceEntryAtIndex(at, &index);
    else
        runs->insertEntry(&index, at, cp);
}

} // namespace

void SetCharRun(LumaretDoc *document, int32_t cp, const PropertyRecord &record)
{
    SetRun(document, document->charRuns, cp, record);
}

void SetParaRun(LumaretDoc *document, int32_t cp, const PropertyRecord &record)
{
    SetRun(document, document->paraRuns, cp, record);
}

std::vector<int32_t> KinkCps(const KnotInfo &knot)
{
    return std::vector<int32_t>(knot.kinkCps, knot.kinkCps + knot.kinkCount);
}

std::vector<int32_t> TableCps(const BWArrayCP *table)
{
    std::vector<int32_t> cps;
    for (uint64_t i = 0; i <= table->count(); ++i)
        cps.push_back(table->cpAtIndex(i));
    return cps;
}

::testing::AssertionResult DocumentIsConsistent(const LumaretDoc *document)
{
    const int32_t length = document->documentLength;
    if (document->userLength != length - 1)
        return ::testing::AssertionFailure() << "userLength " << document->userLength << " of " << length;
    struct Named
    {
        const char *name;
        const BWArrayCP *table;
        bool strict;
    };
    const Named tables[] = {{"pieces", document->pieces, true},
                            {"knots", document->knots, true},
                            {"charRuns", document->charRuns, true},
                            {"paraRuns", document->paraRuns, true},
                            {"bookmarkKnots", document->bookmarkKnots, true},
                            {"chapterKnots", document->chapterKnots, true},
                            {"listKnots", document->listKnots, true},
                            {"tableKnots", document->tableKnots, true},
                            {"proofScanStates", document->proofScanStates, false},
                            {"findLocations", document->findLocations, false},
                            {"spellingLocations", document->spellingLocations, false},
                            {"listLevelCache", document->listLevelCache, false}};
    for (const Named &named : tables) {
        const std::vector<int32_t> cps = TableCps(named.table);
        if (cps.back() != length)
            return ::testing::AssertionFailure() << named.name << " ends at " << cps.back();
        for (size_t i = 1; i < cps.size(); ++i) {
            if (cps[i] < cps[i - 1] || (named.strict && cps[i] == cps[i - 1]))
                return ::testing::AssertionFailure() << named.name << " entry " << i << " at " << cps[i]
                                                     << " after " << cps[i - 1];
        }
    }
    for (const BWArrayCP *runs : {document->pieces, document->charRuns, document->paraRuns}) {
        if (runs->cpAtIndex(0) != 0)
            return ::testing::AssertionFailure() << "a run table does not start at 0";
    }
    const std::u16string text = DocumentText(document);
    std::vector<int32_t> kinkCps;
    for (int32_t cp = 0; cp < length; ++cp) {
        if (text[size_t(cp)] < 2)
            kinkCps.push_back(cp);
    }
    std::vector<int32_t> entryCps = TableCps(document->knots);
    entryCps.pop_back();
    if (entryCps != kinkCps)
        return ::testing::AssertionFailure() << entryCps.size() << " knots entries for "
                                             << kinkCps.size() << " kink characters";
    return ::testing::AssertionSuccess();
}

ChunkSize::ChunkSize(uint32_t units) : m_saved(g_textChunkUnits)
{
    g_textChunkUnits = units;
}

ChunkSize::~ChunkSize()
{
    g_textChunkUnits = m_saved;
}

AtLengthLimit::AtLengthLimit(LumaretDoc *document)
    : m_document(document), m_length(document->documentLength)
{
    document->documentLength = kMaxDocumentLength;
    document->userLength = kMaxDocumentLength - 1;
}

AtLengthLimit::~AtLengthLimit()
{
    m_document->documentLength = m_length;
    m_document->userLength = m_length - 1;
}
