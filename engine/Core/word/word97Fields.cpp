/*
 * Turns the fields of an imported Word text into plain text, check boxes or links.
 * RecordWordFields first copies the file's field marks into the document's importLocations1, which
 * it can do once firstCp and insertCp bound the inserted text. ConvertWordFields then repeats one
 * round until no marks are left: ChooseField picks an innermost field, ClassOf decides by its
 * type, and one of the edits replaces or deletes it. Links also pass through
 * ParseWordFieldInstruction, which splits the text of a field into keyword, arguments and
 * switches.
 */
#include "word/word97Structures.h"

#include "bwLog.h"
#include "document/textFetch.h"
#include "edit/replaceRange.h"
#include "knots/knotEdit.h"
#include "knots/knotRecords.h"
#include "links/link.h"
#include "panes/paneRecords.h"
#include "panes/select.h"
#include "properties/propertyFetch.h"
#include "word/wordImportState.h"

#include <algorithm>

// Fields arrive as marks in the text (begin 0x13, separator 0x14, end 0x15)
// whose FLDs, kept at their cps in the document's first import-location
// array, give the field's type. The edits of the conversion keep that array
// in step with the text, so that each round can take the last field again.

namespace {

enum FieldMark : uint8_t { kFieldBegin = 19, kFieldSeparator = 20, kFieldEnd = 21 };

constexpr uint8_t kCheckBoxType = 71;
constexpr uint8_t kHyperlinkType = 88;

enum class FieldClass { kKeepResult, kCheckBox, kLink, kRemove };

// The types whose result is what the reader saw: page numbers, dates,
// document properties, sequence numbers, formulas and the like.
FieldClass ClassOf(uint8_t type)
{
    static constexpr uint8_t kKept[] = {5,  8,  10, 12, 13, 15, 16, 17, 20, 21, 22, 23, 24, 25, 26, 27, 28,
                                        29, 31, 32, 33, 37, 49, 57, 60, 61, 62, 64, 65, 66, 69, 72, 73, 85,
                                        90, 94};
    if (type == kCheckBoxType)
        return FieldClass::kCheckBox;
    if (type == kHyperlinkType)
        return FieldClass::kLink;
    // A type in no list is removed completely, its result along with its codes.
    return std::find(std::begin(kKept), std::end(kKept), type) != std::end(kKept) ? FieldClass::kKeepResult
                                                                                 : FieldClass::kRemove;
}

// Entries hold the FLD's two bytes: the mark in the low 5 bits, then the type.
uint8_t MarkOf(uint32_t entry)
{
    // The mask drops the three upper bits of the first byte. An entry of 0x5813 is mark 0x13, a
    // begin, with type 0x58 = 88, a hyperlink.
    return entry & 0x1F;
}
uint8_t TypeOf(uint32_t entry)
{
    return uint8_t(entry >> 8);
}

// The cps are those of the marks themselves, so the instruction starts at begin + 1 and a result
// at separator + 1, and deleting the whole field takes end + 1 as its limit.
struct FieldAt
{
    int32_t begin = 0;
    int32_t separator = -1;  // none
    int32_t end = 0;
    uint8_t type = 0;
};

uint32_t EntryAt(BWArrayCP *marks, uint64_t index, int32_t *cp)
{
    uint32_t entry = 0;
    *cp = marks->cpGetEntry(&entry, index);
    return entry;
}

// The last field whose marks hold no other field's, so that nested fields
// go first.
bool ChooseField(BWArrayCP *marks, FieldAt *field)
{
    // With no marks this wraps around, but the count test on the next line returns before the
    // index is used.
    uint64_t end = marks->count() - 1;
    if (marks->count() < 2 || MarkOf(EntryAt(marks, end, &field->end)) != kFieldEnd)
        return FailWordImport(kWord97FieldMarks);
    field->separator = -1;
    uint64_t index = end;
    // Walks back from the last mark to the nearest begin. With A's begin at 10, B's begin at 12,
    // B's end at 16, A's separator at 18 and A's end at 25, it first takes 25 and 18, starts over
    // at 16 and stops at 12, so B is chosen as 12 to 16 without a separator.
    while (index > 0) {
        int32_t cp = 0;
        const uint32_t entry = EntryAt(marks, --index, &cp);
        switch (MarkOf(entry)) {
        case kFieldEnd:
            field->end = cp;
            // A separator seen so far belongs to the enclosing field, whose turn comes in a later
            // round.
            field->separator = -1;
            continue;
        case kFieldBegin:
            field->begin = cp;
            field->type = TypeOf(entry);
            return true;
        case kFieldSeparator:
            // A field has at most one separator, and one at index 0 has no begin before it.
            if (field->separator >= 0 || index == 0)
                return FailWordImport(kWord97FieldSeparator);
            field->separator = cp;
            continue;
        default: return FailWordImport(kWord97FieldMarks);
        }
    }
    return FailWordImport(kWord97FieldMarks);
}

bool DeleteRange(LumaretDoc *document, int32_t first, int32_t limit, Word97Code code)
{
    // An empty range counts as done, so callers need not test for one.
    if (limit <= first || ReplaceRangeSimple({document, first, limit}, nullptr, nullptr, 0))
        return true;
    return FailWordImport(code);
}

bool KeepResult(LumaretDoc *document, const FieldAt &field)
{
    // The end mark goes first because it stands last: deleting it leaves the cps of begin and
    // separator as they were. For marks at 10, 15 and 20 the ranges are 20 to 21, then 10 to 16,
    // and the four result characters end up at 10.
    if (!DeleteRange(document, field.end, field.end + 1, kWord97FieldEdit))
        return false;
    if (field.separator < 0)
        LogString("Delete codes without codes");
    // Without a separator there is no result, and everything from the begin mark up to the removed
    // end mark goes.
    const int32_t codesLimit = field.separator < 0 ? field.end : field.separator + 1;
    return DeleteRange(document, field.begin, codesLimit, kWord97FieldCodes);
}

bool MakeCheckBox(LumaretDoc *document, const FieldAt &field)
{
    PropertyRecord characters;
    // The formatting is taken from the first character after the separator, or after the begin
    // mark, and must be fetched now, since the insertion below replaces that text.
    FetchCharProps(document, (field.separator < 0 ? field.begin : field.separator) + 1, nullptr, &characters);
    Pane *pane = CurrentPane(document);
    DocRange range{document, field.begin, field.end + 1};
    const KinkEntry unchecked{};
    if (!InsertKnotCore(&range, pane, kKnotCheckbox, 0, 0, nullptr, 1, &unchecked, false))
        return FailWordImport(kWord97FieldEdit);
    // The check box takes up one character at the field's old start, and it alone gets the saved
    // formatting.
    DocRange box{document, field.begin, field.begin + 1};
    if (!ApplyPropsToRange(&box, pane, characters))
        return FailWordImport(kWord97FieldEdit);
    return true;
}

bool MakeLink(LumaretDoc *document, const FieldAt &field)
{
    const int32_t instructionEnd = field.separator < 0 ? field.end : field.separator;
    const WordFieldInstruction instruction =
        ParseWordFieldInstruction(RawTextString(document, field.begin + 1, instructionEnd));
    // A link to a place in the document itself has nowhere to go here.
    if (instruction.hasSwitch(u"l") || instruction.arguments.empty())
        return DeleteRange(document, field.begin, field.end + 1, kWord97FieldEdit);
    std::optional<QString> display;
    // An empty result leaves display unset, which InsertLink can tell apart from a text.
    if (field.separator >= 0 && field.separator + 1 < field.end)
        display = RawTextString(document, field.separator + 1, field.end);
    Pane *pane = CurrentPane(document);
    if (!pane)
        return FailWordImport(kWord97FieldEdit);
    // The selection covers both marks, so the link replaces the entire field and its entries leave
    // the marks array, as ConvertWordFields requires.
    SelectCpsCore(document, pane, field.begin, field.end + 1, false, false);
    if (!InsertLink(document, pane, instruction.arguments.front(), display, true))
        return FailWordImport(kWord97FieldEdit);
    return true;
}

bool IsBlank(QChar unit)
{
    return unit.isSpace();
}

// Ends keywords and switch names. As a quote counts too, a switch written directly against its
// quoted value is still split correctly.
bool EndsWord(QChar unit)
{
    return unit == u'"' || unit == u'\\' || IsBlank(unit);
}

void SkipBlanks(QStringView text, qsizetype *position)
{
    while (*position < text.size() && IsBlank(text[*position]))
        ++*position;
}

} // namespace

bool WordFieldInstruction::hasSwitch(QStringView name) const
{
    return std::any_of(switches.begin(), switches.end(), [&](const auto &entry) { return entry.first == name; });
}

// Reads one argument at *position and leaves *position after it and the blanks that follow, ready
// for the next item. A quoted argument may contain blanks, while an unquoted one ends at the
// first.
QString _ParseFieldArgument(QStringView text, qsizetype *position)
{
    qsizetype at = *position;
    const bool quoted = at < text.size() && text[at] == u'"';
    if (quoted)
        ++at;
    QString argument;
    while (at < text.size()) {
        const QChar unit = text[at];
        if (quoted ? unit == u'"' : IsBlank(unit))
            break;
        if (unit == u'\\') {
            // A backslash before a backslash or a quote is an escape and yields just the second
            // character, so an escaped quote does not close the argument.
            if (at + 1 < text.size() && (text[at + 1] == u'\\' || text[at + 1] == u'"')) {
                argument += text[at + 1];
                at += 2;
                continue;
            }
            // Any other backslash ends the argument and is not consumed, so the caller sees it as
            // the start of a switch.
            break;
        }
        argument += unit;
        ++at;
    }
    // The closing quote is missing if the text ran out or a backslash ended the argument, hence
    // the second test.
    if (quoted && at < text.size() && text[at] == u'"')
        ++at;
    SkipBlanks(text, &at);
    *position = at;
    return argument;
}

// HYPERLINK "a b" \o "tip" \* MERGEFORMAT gives the keyword HYPERLINK, the argument a b and the
// switch o with the value tip; the last switch is dropped.
WordFieldInstruction ParseWordFieldInstruction(QStringView text)
{
    WordFieldInstruction instruction;
    qsizetype at = 0;
    SkipBlanks(text, &at);
    const qsizetype keywordStart = at;
    while (at < text.size() && !EndsWord(text[at]))
        ++at;
    instruction.keyword = text.mid(keywordStart, at - keywordStart).toString();
    SkipBlanks(text, &at);
    while (at < text.size()) {
        // A backslash followed by a quote or another backslash is an escape that begins an
        // argument; one at the very end of the text counts as a switch with an empty name.
        const bool isSwitch = text[at] == u'\\' && (at + 1 >= text.size() || (text[at + 1] != u'"' && text[at + 1] != u'\\'));
        if (!isSwitch) {
            const qsizetype before = at;
            QString argument = _ParseFieldArgument(text, &at);
            if (at == before)
                ++at;  // a lone backslash ends nothing: step over it
            // An argument that is a lone bullet is left out, so MakeLink cannot take it for the
            // target.
            if (argument != QStringLiteral("\u2022"))
                instruction.arguments.push_back(std::move(argument));
            continue;
        }
        const qsizetype nameStart = ++at;
        while (at < text.size() && !EndsWord(text[at]))
            ++at;
        // Names are stored in lower case, so hasSwitch has to be asked with lower-case names and
        // finds \L as well as \l.
        const QString name = text.mid(nameStart, at - nameStart).toString().toLower();
        SkipBlanks(text, &at);
        std::optional<QString> value;
        // A following backslash means the switch has no value: in \h \o "tip" the h gets none and
        // the o gets tip.
        if (at < text.size() && text[at] != u'\\')
            value = _ParseFieldArgument(text, &at);
        if (name == u"*" && value && value->compare(u"mergeformat", Qt::CaseInsensitive) == 0)
            continue;
        instruction.switches.emplace_back(name, std::move(value));
    }
    return instruction;
}

bool RecordWordFields(WordImportContext &context)
{
    const uint32_t length = context.fib.lcbOf(FibPair::kPlcfFldMom);
    if (length == 0)
        return true;
    DynamicCPArray fields = FetchWordCPArray(context, context.fib.fcOf(FibPair::kPlcfFldMom), length, 2);
    // A field table that cannot be read does not stop the import; the text simply goes on without
    // recorded fields.
    if (!fields)
        return true;
    LumaretDoc *document = context.document;
    if (!document->importLocations1) {
        // With kShiftAtEdit the cps of the marks follow the edits of the text, which is what lets
        // ConvertWordFields read fresh positions in each round.
        DynamicCPArray marks =
            CreateDynamicCPArray(sizeof(uint32_t), fields->count(), document->documentLength, BWArrayCP::kShiftAtEdit);
        if (!marks)
            return true;
        // The document owns the array from here on.
        document->importLocations1 = marks.release();
    }
    BWArrayCP *marks = document->importLocations1;
    for (uint64_t index = 0; index < fields->count(); ++index) {
        uint8_t fld[2];
        // The file counts cps from the start of its main text, so firstCp moves them into the
        // document: with firstCp 5, a mark at 10 belongs at 15. The sum is made in 64 bits so that
        // a damaged cp cannot overflow before the range check.
        const int64_t cp = int64_t(fields->cpGetEntry(fld, index)) + context.firstCp;
        // A mark past the main text stands for nothing the import has.
        if (cp < context.firstCp || cp >= context.insertCp)
            continue;
        const uint32_t entry = uint32_t(fld[0]) | uint32_t(fld[1]) << 8;
        // Appending keeps the marks in order, as _CreateCPArray has refused any list whose
        // positions go back.
        if (!marks->insertEntry(&entry, marks->count(), int32_t(cp)))
            return FailWordImport(kWord97PlcEntry);
    }
    return true;
}

bool ConvertWordFields(WordImportContext &context)
{
    LumaretDoc *document = context.document;
    // Null when the import recorded no fields, in which case there is nothing to convert and the
    // result is true.
    BWArrayCP *marks = document->importLocations1;
    while (marks && marks->count() > 0) {
        FieldAt field;
        if (!ChooseField(marks, &field))
            return false;
        const uint64_t before = marks->count();
        bool done = false;
        switch (ClassOf(field.type)) {
        case FieldClass::kKeepResult: done = KeepResult(document, field); break;
        case FieldClass::kCheckBox: done = MakeCheckBox(document, field); break;
        case FieldClass::kLink: done = MakeLink(document, field); break;
        case FieldClass::kRemove: done = DeleteRange(document, field.begin, field.end + 1, kWord97FieldEdit); break;
        }
        // Fields converted in earlier rounds stay converted when a later one fails.
        if (!done)
            return false;
        // The edits take the field's marks with them; marks left there would
        // be taken again without end.
        if (marks->count() >= before)
            return FailWordImport(kWord97FieldEdit);
    }
    return true;
}
