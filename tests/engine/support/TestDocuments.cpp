#include "TestDocuments.h"

#include "BWArray.h"
#include "BWArrayCP.h"
#include "document/document.h"
#include "host/engineState.h"
#include "knots/knot.h"
#include "properties/property.h"
#include "properties/propertyFetch.h"
#include "document/textChunks.h"
#include "document/textFetch.h"

#include <gtest/gtest.h>

#include <QString>

#include <cstring>
#include <string>

LumaretDocPtr DocumentWithBody(const std::u16string &body, const std::vector<TestKink> &kinks,
                               int32_t docType)
{
    LumaretDocPtr document = NewLumaretDoc(docType);
    LumaretDoc *doc = document.get();
    const int32_t length = kBodyStart + static_cast<int32_t>(body.size()) + 1;

    // The new text goes into a chunk of its own, which becomes the only piece.
    char16_t *chunk = AddChunk(doc, uint32_t(length));
    std::memcpy(chunk, DocumentTextPtr(doc, 0, nullptr), kBodyStart * sizeof(char16_t));
    std::memcpy(chunk + kBodyStart, body.data(), body.size() * sizeof(char16_t));
    chunk[length - 1] = u'\n';
    for (const TestKink &kink : kinks) {
        const KnotDescriptor &descriptor = KnotDescriptorFor(kink.knotType);
        chunk[kBodyStart + kink.offset] = kink.kinkRole == kKinkStart    ? kKinkInLine
                                          : kink.kinkRole == kKinkMiddle ? descriptor.midChar
                                                                         : descriptor.endChar;
    }
    doc->pieces->replaceEntryAtIndex(0, &chunk);
    doc->lastChunkLength = static_cast<uint32_t>(length);
    doc->lastChunkFree = 0;
    doc->documentLength = length;
    doc->userLength = length - 1;

    for (BWArrayCP *table : std::initializer_list<BWArrayCP *>{
             doc->pieces, doc->knots, doc->charRuns, doc->paraRuns, doc->bookmarkKnots,
             doc->chapterKnots, doc->listKnots, doc->tableKnots, doc->proofScanStates,
             doc->findLocations, doc->spellingLocations, doc->listLevelCache}) {
        if (table)
            table->setMaxCp(length);
    }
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

namespace {

struct MarkupKnot
{
    std::u16string_view name;
    KnotType knotType;
    bool single;  // one kink only
};

constexpr MarkupKnot kMarkupKnots[] = {
    {u"autonum", kKnotAutonum, true},   {u"bookmark", kKnotBookmark, false},
    {u"chapter", kKnotChapter, false},  {u"checkbox", kKnotCheckbox, true},
    {u"divider", kKnotDivider, true},   {u"link", kKnotLink, false},
    {u"list", kKnotList, false},        {u"note", kKnotNote, false},
    {u"picture", kKnotPicture, true},   {u"short", kKnotShort, false},
    {u"table", kKnotTable, false},      {u"row", kKnotRow, false},
    {u"tag", kKnotTag, false},          {u"toc", kKnotToc, false},
    {u"tocentry", kKnotTocEntry, false}, {u"variable", kKnotVariable, true},
};

std::string Narrow(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size())).toStdString();
}

std::optional<DocumentMarkup> MarkupError(std::string *error, const std::string &reason)
{
    if (error)
        *error = reason;
    return std::nullopt;
}

} // namespace

std::optional<DocumentMarkup> ParseDocumentMarkup(std::u16string_view markup, std::string *error)
{
    DocumentMarkup parsed;
    std::vector<const MarkupKnot *> open;
    for (size_t i = 0; i < markup.size(); ++i) {
        const int32_t offset = int32_t(parsed.body.size());
        if (markup[i] == u'|') {
            if (open.empty())
                return MarkupError(error, "'|' outside a knot at " + std::to_string(i));
            parsed.kinks.push_back({offset, open.back()->knotType, kKinkMiddle});
            parsed.body += u'*';
            continue;
        }
        if (markup[i] != u'[') {
            parsed.body += markup[i];
            continue;
        }
        const size_t close = markup.find(u']', i);
        if (close == std::u16string_view::npos)
            return MarkupError(error, "unclosed tag at " + std::to_string(i));
        std::u16string_view tag = markup.substr(i + 1, close - i - 1);
        i = close;
        const bool ending = !tag.empty() && tag.front() == u'/';
        if (ending)
            tag.remove_prefix(1);
        uint32_t propertyIndex = kNoIndex;
        if (const size_t colon = tag.find(u':'); colon != std::u16string_view::npos) {
            bool ok = false;
            const std::u16string_view number = tag.substr(colon + 1);
            propertyIndex = QString::fromUtf16(number.data(), qsizetype(number.size())).toUInt(&ok);
            if (!ok)
                return MarkupError(error, "bad property index in [" + Narrow(tag) + "]");
            tag = tag.substr(0, colon);
        }
        const MarkupKnot *knot = nullptr;
        for (const MarkupKnot &candidate : kMarkupKnots) {
            if (candidate.name == tag)
                knot = &candidate;
        }
        if (!knot)
            return MarkupError(error, "unknown knot [" + Narrow(tag) + "]");
        KinkRole role = kKinkSingle;
        if (ending) {
            if (open.empty())
                return MarkupError(error, "[/" + Narrow(tag) + "] closes no open knot");
            if (open.back() != knot)
                return MarkupError(error, "[/" + Narrow(tag) + "] inside ["
                                              + Narrow(open.back()->name) + "]");
            open.pop_back();
            role = kKinkEnd;
        } else if (!knot->single) {
            open.push_back(knot);
            role = kKinkStart;
        }
        parsed.kinks.push_back({offset, knot->knotType, role, propertyIndex});
        parsed.body += u'*';
    }
    if (!open.empty())
        return MarkupError(error, "[" + Narrow(open.back()->name) + "] is never closed");
    return parsed;
}

LumaretDocPtr DocumentFromMarkup(std::u16string_view markup, int32_t docType)
{
    std::string error;
    const std::optional<DocumentMarkup> parsed = ParseDocumentMarkup(markup, &error);
    if (!parsed) {
        ADD_FAILURE() << "Bad document markup: " << error;
        return DocumentWithBody(u"", {}, docType);
    }
    return DocumentWithBody(parsed->body, parsed->kinks, docType);
}

std::u16string DocumentText(const LumaretDoc *document)
{
    std::u16string text;
    for (int32_t cp = 0; cp < document->documentLength; ++cp)
        text += CharacterAtCp(document, cp);
    return text;
}

std::u16string DocumentBody(const LumaretDoc *document)
{
    return DocumentText(document).substr(size_t(kBodyStart));
}

CharProperties CharsAt(LumaretDoc *document, int32_t cp)
{
    PropertyRecord record;
    FetchCharProps(document, cp, nullptr, &record);
    return record.props.charProps;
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

void MakeMarkTables(LumaretDoc *document)
{
    for (TableOf<uint32_t, BWArrayCP> *marks :
         {&document->findLocations, &document->spellingLocations, &document->listLevelCache}) {
        if (!*marks)
            ASSERT_TRUE(MakeTable(*marks, 20, document->documentLength, BWArrayCP::kShiftAtEdit));
    }
}

std::vector<uint32_t> TableValues(const BWArray *table)
{
    std::vector<uint32_t> values;
    for (uint64_t i = 0; i < table->count(); ++i)
        values.push_back(table->valueAt<uint32_t>(i));
    return values;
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
        if (!named.table && !named.strict)
            continue;  // a table of marks not made yet
        const std::vector<int32_t> cps = TableCps(named.table);
        if (cps.back() != length)
            return ::testing::AssertionFailure() << named.name << " ends at " << cps.back();
        for (size_t i = 1; i < cps.size(); ++i) {
            if (cps[i] < cps[i - 1] || (named.strict && cps[i] == cps[i - 1]))
                return ::testing::AssertionFailure() << named.name << " entry " << i << " at " << cps[i]
                                                     << " after " << cps[i - 1];
        }
    }
    for (const BWArrayCP *runs : std::initializer_list<const BWArrayCP *>{
             document->pieces, document->charRuns, document->paraRuns}) {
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

AtLengthLimit::AtLengthLimit(LumaretDoc *document, int32_t headroom)
    : m_document(document), m_added(kMaxDocumentLength - headroom - document->userLength)
{
    document->documentLength += m_added;
    document->userLength += m_added;
}

AtLengthLimit::~AtLengthLimit()
{
    m_document->documentLength -= m_added;
    m_document->userLength -= m_added;
}

void ChangeKinkAt(LumaretDoc *document, int32_t offset, const std::function<void(KinkEntry &)> &change)
{
    const uint32_t index = KinkIndexAtCp(document, kBodyStart + offset);
    ASSERT_NE(index, kNoIndex);
    KinkEntry kink{};
    document->knots->getEntry(&kink, index);
    change(kink);
    document->knots->replaceEntryAtIndex(index, &kink);
}
