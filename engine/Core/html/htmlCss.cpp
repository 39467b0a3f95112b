#include "html/htmlWriterState.h"

#include "borders/borderDisplay.h"
#include "bwHtmlSupport.h"
#include "host/fontFaces.h"
#include "properties/PropertyTable.h"
#include "properties/fontNames.h"
#include "properties/property.h"
#include "styles/style.h"

#include <cstdlib>

// The classes of the records the text uses: one rule per record, its
// properties in a fixed order, lengths in whole points.

namespace {

int32_t Points(int32_t emu)
{
    return emu / kEmuPerPoint;
}

void AddProperty(QString &rule, const QString &name, const QString &value)
{
    rule += name;
    rule += QLatin1Char(':');
    rule += value;
    rule += QLatin1String("; ");
}

void AddPoints(QString &rule, const QString &name, int32_t emu)
{
    AddProperty(rule, name, QStringLiteral("%1pt").arg(Points(emu)));
}

// The generic family that stands in for a font a reader lacks.
QLatin1String GenericFamily(const QString &fontName)
{
    if (FontIsFixedPitch(fontName))
        return QLatin1String("monospace");
    switch (FontFamilyClass(fontName)) {
    case 1:   // old-style serifs
    case 2:   // transitional serifs
    case 3:   // modern serifs
    case 4:   // clarendon serifs
    case 5:   // slab serifs
    case 7: return QLatin1String("serif");  // free-form serifs
    case 9:   // ornamentals
    case 12: return QLatin1String("fantasy");  // symbolic
    case 10: return QLatin1String("cursive");  // scripts
    default: return QLatin1String("sans-serif");
    }
}

QString ColourOrTransparent(Kolor colour)
{
    return KolorIsValid(colour) ? CssColorString(colour) : QStringLiteral("transparent");
}

QString CharacterRule(const HtmlWriterState &state, const CharProperties &characters, const FontNameList &fonts)
{
    QString rule;
    if (characters.fontIndex != 0xFFFF && characters.fontIndex < fonts->size()) {
        const QString &name = fonts->at(characters.fontIndex);
        AddProperty(rule, QLatin1String("font-family"), _CssString(name) + QLatin1String(", ") + GenericFamily(name));
    }
    int32_t points = characters.quarto / 4;
    if (characters.relativeSize != 0) {
        // Relative sizes step from the size of Normal's text.
        LumaretDoc *document = state.document;
        const int16_t base = StoredRecordAt(document, StyleEntryAt(document, 0).secondFormatting).props.charProps.quarto;
        points = RelativeFontSize(base / 4, characters.relativeSize);
    }
    AddProperty(rule, QLatin1String("font-size"), QStringLiteral("%1pt").arg(points));
    if (KolorIsValid(characters.textKolor) && characters.textKolor != kBlackKolor)
        AddProperty(rule, QLatin1String("color"), CssColorString(characters.textKolor));
    if (characters.backgroundKolor != kNoKolor)
        AddProperty(rule, QLatin1String("background-color"), ColourOrTransparent(characters.backgroundKolor));
    if (characters.bold)
        AddProperty(rule, QLatin1String("font-weight"), QStringLiteral("bold"));
    if (characters.italic)
        AddProperty(rule, QLatin1String("font-style"), QStringLiteral("italic"));
    if (characters.underline != 0 || characters.strikeThrough) {
        const char *decoration = characters.underline != 0 && characters.strikeThrough ? "underline line-through"
                                 : characters.underline != 0                            ? "underline"
                                                                                        : "line-through";
        AddProperty(rule, QLatin1String("text-decoration"), QLatin1String(decoration));
    }
    if (characters.capStyle != 0) {
        static constexpr const char *kTransforms[] = {"normal", "uppercase", "lowercase", "normal", "capitalize"};
        const bool known = characters.capStyle > 0 && characters.capStyle <= 4;
        AddProperty(rule, QLatin1String("font-variant"),
                    QLatin1String(characters.capStyle == 3 ? "small-caps" : "normal"));
        AddProperty(rule, QLatin1String("text-transform"),
                    QLatin1String(known ? kTransforms[characters.capStyle] : "normal"));
    }
    if (characters.expand != 0)
        AddProperty(rule, QLatin1String("font-stretch"), QLatin1String(characters.expand > 0 ? "wider" : "narrower"));
    if (characters.subscript != 0)
        AddProperty(rule, QLatin1String("vertical-align"), QLatin1String(characters.subscript < 0 ? "super" : "sub"));
    return rule;
}

// The sides a paragraph border's kind draws; the kinds of tables draw a box.
int32_t ParagraphBorderKind(int32_t kind)
{
    switch (kind) {
    case kBorderBetween: return kBorderBottom;
    case kBorderNone:
    case kBorderLeft:
    case kBorderRight:
    case kBorderLeftRight:
    case kBorderTop:
    case kBorderBottom:
    case kBorderTopBottom:
    case kBorderBox: return kind;
    default: return kBorderBox;
    }
}

QString ParagraphRule(const ParaProperties &paragraph)
{
    QString rule;
    static constexpr const char *kAlignments[] = {nullptr, "center", "justify", "right"};
    if (paragraph.horzAlign > 0 && paragraph.horzAlign <= 3)
        AddProperty(rule, QLatin1String("text-align"), QLatin1String(kAlignments[paragraph.horzAlign]));
    if (paragraph.firstIndent != 0)
        AddPoints(rule, QLatin1String("text-indent"), paragraph.firstIndent);
    // Indents of a bordered paragraph lie outside its border.
    const bool bordered = paragraph.borderInfo.borderKind != 0;
    const QString indent = bordered ? QStringLiteral("margin") : QStringLiteral("padding");
    const std::pair<const char *, int32_t> sides[] = {{"-left", paragraph.leftIndent},
                                                      {"-right", paragraph.rightIndent},
                                                      {"-top", paragraph.spaceBefore},
                                                      {"-bottom", paragraph.spaceAfter}};
    for (const auto &[side, value] : sides) {
        if (value != 0)
            AddPoints(rule, indent + QLatin1String(side), value);
    }
    if (paragraph.scaledHeight != 0)
        AddProperty(rule, QLatin1String("line-height"), QString::number(paragraph.scaledHeight / double(kEmuPerPoint), 'g', 4));
    else if (paragraph.forcedHeight != 0)
        AddPoints(rule, QLatin1String("line-height"), std::abs(paragraph.forcedHeight));
    BorderInfo border = paragraph.borderInfo;
    border.borderKind = ParagraphBorderKind(border.borderKind);
    const bool plain = border.borderKind == 0 && border.lineStyle == 0 && border.lineWidth == 0
                       && border.lineKolor == kBlackKolor && !KolorIsValid(border.innerKolor)
                       && !KolorIsValid(border.backgroundKolor);
    if (!plain) {
        BorderDisplay display{};
        SetBorderDisplay(border.borderKind, 0, 1, 0, 1, &display);
        ModifyBorderDisplayForKind(border.borderKind, &display);
        rule += _BorderProperties(border, display.topBorderSide, display.bottomBorderSide, display.leftBorderSide,
                                  display.rightBorderSide);
    }
    return rule;
}

bool SideDrawn(uint32_t side)
{
    return side == 2 || side == 3 || side == 6;
}

} // namespace

uint32_t _ClassIndexFor(HtmlWriterState &state, const PropertyRecord &record)
{
    uint32_t index = state.document->properties->indexOfEqualRecord(record);
    if (index == kNoPropertyIndex) {
        // A record repaired on reading: a class of its own after the table's.
        for (const auto &[known, kept] : state.classes.records) {
            if (known >= state.document->properties->count() && PropertyRecordsEqual(kept, record))
                return known;
        }
        if (state.classes.extraIndex < state.document->properties->count())
            state.classes.extraIndex = uint32_t(state.document->properties->count());
        index = state.classes.extraIndex++;
    }
    state.classes.records.emplace(index, record);
    return index;
}

// The hyphen keeps document 1's record 12 apart from document 11's record 2;
// an underscore would too, but one word processor's style sheet reader
// drops every rule whose class name holds one.
QString _ClassName(const HtmlWriterState &state, char letter, uint32_t index)
{
    return QStringLiteral("%1%2-%3").arg(QLatin1Char(letter)).arg(state.documentNumber).arg(index);
}

QString _CssForDocument(const HtmlWriterState &state, bool baseRules)
{
    QString css;
    if (baseRules) {
        css += QLatin1String("p { margin:0; padding:0; }\n"
                             "table { table-layout:fixed; border-collapse:collapse; empty-cells:show; }\n"
                             "td, th { vertical-align:top; text-align:left; font-weight:inherit; }\n"
                             "div { padding:0; }\n");
    }
    const FontNameList fonts = FontNamesSnapshot();
    for (const auto &[index, record] : state.classes.records) {
        if (record.propType == kPropChar) {
            css += QLatin1Char('.') + _ClassName(state, 'c', index) + QLatin1String(" { ");
            css += CharacterRule(state, record.props.charProps, fonts);
        } else if (record.propType == kPropPara) {
            css += QLatin1Char('.') + _ClassName(state, 'p', index) + QLatin1String(" { ");
            css += ParagraphRule(record.props.paraProps);
        } else {
            continue;
        }
        css += QLatin1String("}\n");
    }
    return css;
}

QString _BorderProperties(const BorderInfo &border, uint32_t top, uint32_t bottom, uint32_t left, uint32_t right)
{
    QString properties;
    const int32_t padding = Points(border.offset);
    const bool drawn[4] = {SideDrawn(top), SideDrawn(right), SideDrawn(bottom), SideDrawn(left)};
    const bool any = drawn[0] || drawn[1] || drawn[2] || drawn[3];
    int32_t paddings[4] = {padding, padding, padding, padding};
    if (border.borderKind == 0 || !any) {
        AddProperty(properties, QLatin1String("border-style"), QStringLiteral("none"));
    } else {
        const char *style = border.lineStyle == 1   ? "double"
                            : border.lineStyle == 2 ? "dotted"
                            : border.lineStyle == 3 ? "dashed"
                                                    : "solid";
        if (drawn[0] && drawn[1] && drawn[2] && drawn[3]) {
            AddProperty(properties, QLatin1String("border-style"), QLatin1String(style));
        } else {
            static constexpr const char *kSideStyles[] = {"border-top-style", "border-right-style",
                                                          "border-bottom-style", "border-left-style"};
            for (int side = 0; side < 4; ++side) {
                if (drawn[side])
                    AddProperty(properties, QLatin1String(kSideStyles[side]), QLatin1String(style));
                else if (border.borderKind != kBorderBox)
                    paddings[side] = 0;
            }
        }
        int32_t width = std::max(1, Points(border.lineWidth));
        if (border.lineStyle == 1)
            width *= 3;
        AddProperty(properties, QLatin1String("border-width"), QStringLiteral("%1pt").arg(width));
        AddProperty(properties, QLatin1String("border-color"), ColourOrTransparent(border.lineKolor));
    }
    if (paddings[0] == paddings[1] && paddings[1] == paddings[2] && paddings[2] == paddings[3])
        AddProperty(properties, QLatin1String("padding"), QStringLiteral("%1pt").arg(paddings[0]));
    else
        AddProperty(properties, QLatin1String("padding"),
                    QStringLiteral("%1pt %2pt %3pt %4pt").arg(paddings[0]).arg(paddings[1]).arg(paddings[2]).arg(paddings[3]));
    AddProperty(properties, QLatin1String("background-color"), ColourOrTransparent(border.backgroundKolor));
    return properties;
}

QString _CssString(const QString &text)
{
    // Qt's reader decodes escapes before it finds where a string ends: the
    // name's quotes are escaped, and the string is quoted with the mark it
    // lacks, so that an escaped quote never ends it there either.
    const QChar quote = text.contains(u'"') && !text.contains(u'\'') ? QChar(u'\'') : QChar(u'"');
    QString quoted = quote;
    bool afterEscape = false;
    for (const QChar unit : text) {
        const char16_t code = unit.unicode();
        const bool plain = (code >= u'a' && code <= u'z') || (code >= u'A' && code <= u'Z')
                           || (code >= u'0' && code <= u'9') || (code == u' ' && !afterEscape)
                           || (code >= 0x80 && code < 0xFFFE && !unit.isSurrogate());
        if (plain) {
            quoted += unit;
            afterEscape = false;
            continue;
        }
        // Six digits end an escape without the space that some readers keep
        // and others drop; a space after one is escaped too. Quotes,
        // backslashes, "<", "&" and "-" never stand as themselves.
        const char16_t shown = unit.isSurrogate() || code >= 0xFFFE ? char16_t(0xFFFD) : code;
        quoted += QStringLiteral("\\%1").arg(int(shown), 6, 16, QLatin1Char('0'));
        afterEscape = true;
    }
    quoted += quote;
    return quoted;
}
