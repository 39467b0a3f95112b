/*
 * Turns a style of the preferences document into one line of text listing what sets it apart from
 * a base. StyleDescription gets both records from DescribedRecords, has them reduced to a molecule
 * of differing atoms and walks through it. AtomText looks up an atom's descriptor, AtomArguments
 * turns the stored bytes into strings, and Substituted puts those into the descriptor's format.
 * ValueRanges then parses the finished line to find the values to colour, so the "=", ",", "[" and
 * "{" written by the earlier steps are its grammar and have to change together with it.
 */
#include "Model/NBTextStyles.h"

#include "bwLog.h"
#include "bwMeasureFormat.h"
#include "host/engineState.h"
#include "host/lumaretConfig.h"
#include "links/bookmark.h"
#include "lists/listMarker.h"
#include "lumx/lumxKeys.h"
#include "properties/atoms.h"
#include "properties/fontNames.h"
#include "properties/molecule.h"
#include "properties/property.h"
#include "styles/style.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>

namespace {

constexpr uint16_t kUnsetFont = 0xFFFF;  // no font index is ever this
constexpr uint32_t kTabPositionMask = (1u << 25) - 1;

// The properties A of a style of the domain and the base B they are told
// apart from.
std::pair<PropertyRecord, PropertyRecord> DescribedRecords(int32_t style, int32_t domain)
{
    const int32_t propType = PropTypeForStyleDomain(domain);
    // Negative numbers, which stand for note borders in the list of all styles, read entry 0 here.
    const StyleEntry entry = StyleEntryAt(g_prefDoc, uint32_t(std::max(style, 0)));
    PropertyRecord a;
    PropertyRecord b;
    SetBaseProperties(propType, &b);
    // A paragraph style is compared with a cleared record instead of the base properties. Only the
    // type and three border colours are set in it, so a border with black lines and no inner or
    // background colour reports no colours.
    if (domain == kStyleDomainParagraph) {
        a = StoredRecordAt(g_prefDoc, entry.firstFormatting);
        b = PropertyRecord();
        b.propType = kPropPara;
        BorderInfo &border = b.props.paraProps.borderInfo;
        border.lineKolor = kBlackKolor;
        border.innerKolor = kNoKolor;
        border.backgroundKolor = kNoKolor;
    } else if (style == 0 && domain == kStyleDomainCharacter) {
        // The characters of style 0 come from the entry's second formatting, whereas the other
        // stored records here come from the first.
        a = StoredRecordAt(g_prefDoc, entry.secondFormatting);
        b = PropertyRecord();
        b.propType = kPropChar;
        b.props.charProps.textKolor = kBlackKolor;
        b.props.charProps.backgroundKolor = kNoKolor;
    } else if (style == 0) {
        // Style 0 of the remaining domains means the document's default for the type, not what
        // entry 0 stores.
        SetDefaultProperties(g_prefDoc, propType, &a);
    } else {
        a = StoredRecordAt(g_prefDoc, entry.firstFormatting);
    }
    if (domain == kStyleDomainCharacter) {
        // No style can match this font index, so a character style has its font among the
        // differences. The size of 0 does the same for the size, unless the style's own is 0.
        b.props.charProps.fontIndex = kUnsetFont;
        b.props.charProps.quarto = 0;
    }
    if (domain == kStyleDomainTable) {
        // With the same fit flag, column count and widths on both sides, the columns of a table
        // are no part of its description.
        a.props.tableProps.autoFit = 1;
        b.props.tableProps.autoFit = 1;
        b.props.tableProps.columnCount = a.props.tableProps.columnCount;
        std::memcpy(b.props.tableProps.columnWidths, a.props.tableProps.columnWidths,
                    sizeof a.props.tableProps.columnWidths);
    }
    // Equal style and table indexes keep a record's place in the document from counting as a
    // difference.
    SetOwnStyleIndex(&a, 0);
    SetOwnStyleIndex(&b, 0);
    a.tableIndex = b.tableIndex = kNoPropertyIndex;
    return {a, b};
}

bool IsBorderAtom(int32_t propType, uint32_t atomId)
{
    // Atom ids are numbered per type: 25 is a border atom of a paragraph or table, but not of a
    // frame, whose range starts at 17. Renumbering the atoms of a type means changing its ranges
    // here.
    switch (propType) {
    case kPropPara:
        return (atomId >= 25 && atomId <= 29) || atomId == 35 || atomId == 36;
    case kPropFrame:
        return (atomId >= 17 && atomId <= 21) || atomId == 23 || atomId == 24;
    case kPropTable:
        return (atomId >= 25 && atomId <= 29) || atomId == 31 || atomId == 32;
    case kPropBorder:
        return true;
    default:
        return false;
    }
}

QString Measure(int32_t value, int32_t unit = kUnitCurrent)
{
    // kUnitCurrent is resolved on each call, so the text follows the distance unit configured at
    // that moment.
    return FormatMeasureCore(value, 0, unit == kUnitPercent, true,
                             unit == kUnitCurrent ? g_lumaretConfig.distanceUnit : unit);
}

QString ColourText(Kolor kolor)
{
    if (!KolorIsValid(kolor))
        return QStringLiteral("transparent");
    // Full opacity leaves out the fourth part: 118, 22, 255 at 100 percent gives "{118,22,255}",
    // at 50 percent "{118,22,255,50%}".
    if (kolor.alphaPercent == 100)
        return QStringLiteral("{%1,%2,%3}").arg(kolor.red).arg(kolor.green).arg(kolor.blue);
    return QStringLiteral("{%1,%2,%3,%4%}").arg(kolor.red).arg(kolor.green).arg(kolor.blue).arg(kolor.alphaPercent);
}

QString AffixText(const uint16_t *units, bool prefix)
{
    // The first unit is the length and the characters follow it. The cap of 4 matches the five
    // units the caller provides, so a larger stored length can't read past them.
    const int count = std::min<int>(units[0], 4);
    if (count == 0)
        return QString();
    if (prefix && units[1] == 0)
        return QStringLiteral("<checkbox>");
    // A closing tab is made visible: the units 2, ")", tab give ")^t".
    QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(units + 1), count);
    if (text.endsWith(u'\t'))
        text = text.left(text.size() - 1) + QStringLiteral("^t");
    return text;
}

QString MarkerText(const ListMarker &marker)
{
    switch (marker.markerType) {
    case 1:
        return QStringLiteral("bullet ") + QChar(marker.prefix);
    case 2:
        return QStringLiteral("checkbox");
    case 3: {
        // A format number outside the table leaves the parentheses empty instead of indexing past
        // its end.
        const QString format = marker.numberFormat >= 0 && marker.numberFormat < kNumberFormatCount
                                   ? QString::fromLatin1(__numberFormatStrings[marker.numberFormat])
                                   : QString();
        // The digit 1 serves as the sample number. A missing prefix or suffix becomes a zero-width
        // space, which keeps a null character out of the text; no prefix and the suffix "." shows
        // as "1." before the format.
        return QChar(marker.prefix ? marker.prefix : 0x200B) + QStringLiteral("1")
               + QChar(marker.suffix ? marker.suffix : 0x200B) + QStringLiteral(" (") + format + u')';
    }
    case 4:
        return QStringLiteral("picture");
    default:
        return QStringLiteral("undefined");
    }
}

// The font's name as documents name it; empty beyond the list.
QString FontText(int32_t index)
{
    return FontNamesSnapshot()->value(index);
}

QString RelativeSizeText(int32_t steps)
{
    static const char *const kSteps[] = {"3 steps smaller", "2 steps smaller", "1 step smaller", "No",
                                         "1 step larger",   "2 steps larger",  "3 steps larger"};
    // Steps from -3 to 3 map to indexes 0 to 6, so -2 picks "2 steps smaller"; beyond that the
    // bare number is shown.
    return steps >= -3 && steps <= 3 ? QString::fromLatin1(kSteps[steps + 3]) : QString::number(steps);
}

// A tab's position, alignment and leader (" leader=..." or nothing).
QStringList TabArguments(uint32_t tab)
{
    // Bits 0 to 24 hold the position, 26 to 28 the leader and 29 to 31 the alignment. For example
    // 0x280003E8 is position 1000, leader 2 and alignment 1.
    const uint32_t leader = (tab >> 26) & 7;
    return {Measure(int32_t(tab & kTabPositionMask)), g_tabAlignTags.value(int(tab >> 29)),
            leader ? QStringLiteral(" leader=") + g_tabLeaderNames.value(int(leader)) : QString()};
}

// The atom's value as a number: signed 16 bits for widths 1 and 2, 32 bits
// for width 4, else 0.
int32_t AtomValue(const AtomView &atom, const AtomDescriptor &descriptor)
{
    // The atom's length counts two bytes besides the value. Copying no more than what is stored
    // leaves the missing bytes of a short value zero.
    const size_t stored = atom.length > 2 ? atom.length - 2 : 0;
    if (descriptor.width == 1 || descriptor.width == 2) {
        int16_t value = 0;
        std::memcpy(&value, atom.value, std::min(sizeof value, stored));
        // A single stored byte needs its own sign extension: 0xFF was copied as 255 and becomes -1
        // here.
        return descriptor.width == 1 && stored == 1 ? int8_t(value) : value;
    }
    int32_t value = 0;
    if (descriptor.width == 4)
        std::memcpy(&value, atom.value, std::min(sizeof value, stored));
    return value;
}

// The values an atom's description format takes, in order; none leaves the atom out.
std::optional<QStringList> AtomArguments(const AtomView &atom, const AtomDescriptor &descriptor, bool autoFit)
{
    int32_t value = AtomValue(atom, descriptor);
    switch (descriptor.kind) {
    case AtomKind::Flag:
        // An empty list still keeps the atom, unlike nullopt; AtomText expresses the flag's value
        // by adding "not ".
        return QStringList();
    case AtomKind::CharFormatRef: {
        // The value is itself the id of a character atom, whose description is inserted as it
        // stands, with no arguments of its own filled in.
        const AtomDescriptor *format = AtomDescriptorFor(kPropChar, uint32_t(value));
        return QStringList{format && format->description ? QString::fromLatin1(format->description) : QString()};
    }
    case AtomKind::Index:
        if (atom.propType == kPropFrame && descriptor.fieldOffset == offsetof(FrameProperties, bookmark))
            return QStringList{value == -1 ? QStringLiteral("none")
                                           : BookmarkDisplayString(g_prefDoc, uint32_t(value))};
        return QStringList{QString::number(value)};
    case AtomKind::Colour:
        if (descriptor.width != 4)
            LogString(QStringLiteral("Bad color"));
        return QStringList{ColourText(Kolor(uint32_t(value)))};
    case AtomKind::Enum: {
        const QStringList *names = EnumAtomStringTableXml(atom.propType, atom.atomId);
        if (!names)
            return QStringList{QString()};
        // A value without a name drops the atom, while an atom without any table of names stays
        // with an empty argument.
        if (value < 0 || value >= names->size())
            return std::nullopt;
        return QStringList{names->at(value)};
    }
    case AtomKind::Font:
        return QStringList{FontText(value)};
    case AtomKind::Height:
        // The sign carries the rule: 0 is automatic, 500 is "at least" the measure of 500, and
        // -500 is "exactly" that measure.
        if (value == 0)
            return QStringList{QStringLiteral("auto")};
        return QStringList{(value > 0 ? QStringLiteral("at least ") : QStringLiteral("exactly "))
                           + Measure(std::abs(value))};
    case AtomKind::Marker: {
        ListMarker marker{};
        std::memcpy(&marker, atom.value, std::min<size_t>(sizeof marker, atom.length - 2));
        return QStringList{MarkerText(marker)};
    }
    case AtomKind::Measure:
        // This test relies on the field order of TableProperties: what lies from columnWidths up
        // to border is shown in percent when the table is fitted.
        if (atom.propType == kPropTable && autoFit && descriptor.fieldOffset >= offsetof(TableProperties, columnWidths)
            && descriptor.fieldOffset < offsetof(TableProperties, border))
            return QStringList{Measure(value, kUnitPercent)};
        return QStringList{Measure(value)};
    case AtomKind::LineWidth:
        return QStringList{Measure(value)};
    case AtomKind::Integer:
        // A stored frame opacity of 0 is written as 100.
        if (atom.propType == kPropFrame && descriptor.fieldOffset == offsetof(FrameProperties, opacity) && value == 0)
            value = 100;
        return QStringList{QString::number(value)};
    case AtomKind::Size:
        // The stored size is scaled for formatting in points, so 96 is passed on as 304800.
        return QStringList{FormatMeasureCore(value * 3175, 0, false, false, kUnitPoints)};
    case AtomKind::RelativeSize:
        return QStringList{RelativeSizeText(value)};
    case AtomKind::Multiple:
        return QStringList{FormatMeasureCore(value, 2, true, false, kUnitPoints)};
    case AtomKind::Text: {
        // One length unit and up to four characters, zeroed first so that a shorter atom reads as
        // an empty or shorter text.
        uint16_t units[5] = {};
        std::memcpy(units, atom.value, std::min<size_t>(sizeof units, atom.length - 2));
        const bool prefix = descriptor.fieldOffset == offsetof(ParaProperties, prefix);
        return QStringList{AffixText(units, prefix)};
    }
    case AtomKind::Tab:
        return TabArguments(uint32_t(value));
    case AtomKind::TextBoxes: {
        int32_t boxes[5][4] = {};
        std::memcpy(boxes, atom.value, std::min<size_t>(sizeof boxes, atom.length - 2));
        // Only boxes with at least one number other than 0 are counted, so the result lies between
        // 0 and 5.
        int32_t count = 0;
        for (const auto &box : boxes)
            if (box[0] || box[1] || box[2] || box[3])
                ++count;
        return QStringList{QString::number(count)};
    }
    case AtomKind::NoField:
        return std::nullopt;
    }
    LogString(QStringLiteral("Unknown valueType"));
    return std::nullopt;
}

// The format with its "%@" and "%d" replaced by the arguments in turn and
// "%%" by "%".
QString Substituted(const char *format, const QStringList &arguments)
{
    const QString text = QString::fromLatin1(format);
    QString result;
    qsizetype next = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The format is scanned once and inserted arguments are not scanned again, so a "%" inside
        // a colour stays as it is. "%d%%" with "50" gives "50%"; a "%" before any other character
        // is copied.
        if (text[i] == u'%' && i + 1 < text.size()) {
            const QChar code = text[i + 1];
            if (code == u'@' || code == u'd') {
                // Asking for an argument past the end of the list gives an empty string, so a
                // surplus placeholder simply vanishes.
                result += arguments.value(next++);
                ++i;
                continue;
            }
            if (code == u'%') {
                result += u'%';
                ++i;
                continue;
            }
        }
        result += text[i];
    }
    return result;
}

// The text of one atom; none leaves it out.
std::optional<QString> AtomText(const AtomView &atom, bool autoFit)
{
    const AtomDescriptor *descriptor = AtomDescriptorFor(atom.propType, atom.atomId);
    if (!descriptor) {
        LogString(QStringLiteral("Bad atom for propType"));
        return std::nullopt;
    }
    if (!descriptor->description || descriptor->kind == AtomKind::NoField)
        return std::nullopt;
    const std::optional<QStringList> arguments = AtomArguments(atom, *descriptor, autoFit);
    if (!arguments)
        return std::nullopt;
    QString text = Substituted(descriptor->description, *arguments);
    if (descriptor->kind == AtomKind::Flag && AtomValue(atom, *descriptor) == 0)
        text = QStringLiteral("not ") + text;
    // Fonts, markers and affixes quote text whose case matters. The rest is lowered, which also
    // turns the "No" of RelativeSizeText into "no".
    const bool keepCase = descriptor->kind == AtomKind::Font || descriptor->kind == AtomKind::Marker
                          || descriptor->kind == AtomKind::Text;
    return keepCase ? text : text.toLower();
}

// The ranges of the values in a description: after "=", a value up to the
// next "," or "]", a "{...}" whole, a "[" entered; a word without value whole.
std::vector<std::pair<qsizetype, qsizetype>> ValueRanges(const QString &text)
{
    std::vector<std::pair<qsizetype, qsizetype>> ranges;
    const qsizetype n = text.size();
    // When the text contains " + ", nothing up to and including it gets a range.
    const qsizetype plus = text.indexOf(QLatin1String(" + "));
    qsizetype pos = plus < 0 ? 0 : plus + 3;
    const auto colour = [&](qsizetype from, qsizetype to) {
        if (to > from)
            ranges.emplace_back(from, to - from);
    };
    // Each turn handles one item. In "bold, size=12" the first stops at the comma and gives (0,
    // 4); the second finds "=" at 10 and gives (11, 2).
    while (pos < n) {
        while (pos < n && (text[pos] == u' ' || text[pos] == u',' || text[pos] == u']'))
            ++pos;
        qsizetype stop = pos;
        while (stop < n && text[stop] != u',' && text[stop] != u'=' && text[stop] != u']')
            ++stop;
        if (stop >= n) {
            colour(pos, n);
            break;
        }
        if (text[stop] != u'=') {
            colour(pos, stop);
            pos = stop;
            continue;
        }
        const qsizetype value = stop + 1;
        // Only the bracket is stepped over, so the items inside get ranges of their own:
        // "border=[a=1]" gives (10, 1) and none for "border".
        if (value < n && text[value] == u'[') {
            pos = value + 1;
            continue;
        }
        qsizetype end = value;
        if (value < n && text[value] == u'{') {
            // The commas inside braces belong to the value, so the search goes to the closing
            // brace, or to the end of the text if there is none.
            end = text.indexOf(u'}', value);
            end = end < 0 ? n : end + 1;
        } else {
            while (end < n && text[end] != u',' && text[end] != u']')
                ++end;
        }
        colour(value, end);
        pos = end;
    }
    return ranges;
}

} // namespace

NBStyleDescription StyleDescription(int32_t style, int32_t domain)
{
    NBStyleDescription description;
    const auto [a, b] = DescribedRecords(style, domain);
    const MoleculePtr differences(MoleculeWithDifferences(a, b));
    if (!differences || differences->atomCount == 0)
        return description;
    const bool autoFit = a.propType == kPropTable && a.props.tableProps.autoFit;
    QStringList items;
    QStringList borderRun;
    // Writes the border atoms gathered so far as one item. Only neighbouring atoms share a group,
    // so a listed atom between two border atoms results in two "border=[...]" items.
    const auto closeRun = [&] {
        if (!borderRun.isEmpty())
            items << QStringLiteral("border=[") + borderRun.join(QStringLiteral(", ")) + u']';
        borderRun.clear();
    };
    for (uint32_t offset = 0; offset < differences->usedBytes;) {
        AtomView atom;
        const uint32_t next = ReadAtom(differences.get(), offset, &atom);
        // An offset that doesn't advance ends the walk, which would otherwise repeat forever.
        if (next <= offset)
            break;
        offset = next;
        const std::optional<QString> text = AtomText(atom, autoFit);
        // An atom left out here doesn't close the border group around it.
        if (!text)
            continue;
        if (IsBorderAtom(atom.propType, atom.atomId)) {
            borderRun << *text;
            continue;
        }
        closeRun();
        items << *text;
    }
    // A border group at the very end has no later item to close it.
    closeRun();
    description.text = items.join(QStringLiteral(", "));
    // The ranges are offsets into the joined text, so they can only be computed once it is
    // complete.
    description.values = ValueRanges(description.text);
    return description;
}
