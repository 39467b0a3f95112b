#include "LogCapture.h"
#include "bwCharacters.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The class of a unit worked out from Qt's character predicates, making the
// tests in their stated order: lower-case, upper-case, white space, digit,
// punctuation, symbol, control.
CharType ExpectedClass(char16_t unit)
{
    const QChar c(unit);
    if (c.isLower())
        return kCharLower;
    if (c.isUpper() || c.isTitleCase())
        return kCharUpper;
    if (c.isSpace())
        return kCharSpace;
    if (c.isDigit())
        return kCharDigit;
    if (c.isPunct() || c.isSymbol())
        return kCharPunctuation;
    if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
        return kCharControl;
    return kCharOther;
}

QString Hex(char16_t unit)
{
    return QStringLiteral("U+%1").arg(unit, 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

TEST(TypeOfChar, AgreesWithTheClassRulesOverTheWholeBasicPlane)
{
    QStringList mismatches;
    for (uint32_t unit = 0; unit <= 0xFFFF; ++unit) {
        const CharType expected = ExpectedClass(char16_t(unit));
        const CharType actual = TypeOfChar(char16_t(unit));
        if (actual != expected && mismatches.size() < 20)
            mismatches.append(QStringLiteral("%1: %2 not %3").arg(Hex(char16_t(unit))).arg(actual).arg(expected));
    }
    EXPECT_TRUE(mismatches.isEmpty()) << mismatches.join(QStringLiteral(", ")).toStdString();
}

TEST(TypeOfChar, ClassesOfTypicalUnits)
{
    struct Case {
        char16_t unit;
        CharType type;
    };
    const Case cases[] = {
        {u'A', kCharUpper},       {u'a', kCharLower},       {u'5', kCharDigit},
        {u'\t', kCharSpace},      {0x00A0, kCharSpace},     {u',', kCharPunctuation},
        {0x20AC, kCharPunctuation}, {0x0007, kCharControl}, {0x4E2D, kCharOther},
        {0x01C5, kCharUpper},     // title case counts as upper case
        {0x00AA, kCharOther},     // ordinal indicator: a letter without case
        {0x00B5, kCharLower},     // micro sign
        {0x00B2, kCharOther},     // superscript two is not a decimal digit
        {0x0660, kCharDigit},     // Arabic-Indic zero
        {0x0085, kCharSpace},     {0x2028, kCharSpace},     {0x2029, kCharSpace},
        {0x3000, kCharSpace},     {u'\n', kCharSpace},      {u'\r', kCharSpace},
        {0x001F, kCharControl},   {0x00AD, kCharControl},   {0x200D, kCharControl},
        {0xFEFF, kCharControl},   {0x0301, kCharOther},     {0x02B0, kCharOther},
        {0x05D0, kCharOther},     {0xD800, kCharOther},     {0xDC00, kCharOther},
        {0xE000, kCharOther},     {0xFFFF, kCharOther},     {u'+', kCharPunctuation},
        {u'^', kCharPunctuation}, {0x00A9, kCharPunctuation},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TypeOfChar(c.unit), c.type) << Hex(c.unit).toStdString();
}

TEST(TypeOfChar, OfAStringUnit)
{
    const QString text = QStringLiteral("a1 ");
    EXPECT_EQ(TypeOfStringChar(text, 0), kCharLower);
    EXPECT_EQ(TypeOfStringChar(text, 1), kCharDigit);
    EXPECT_EQ(TypeOfStringChar(text, 2), kCharSpace);

    LogCapture capture;
    EXPECT_EQ(TypeOfStringChar(text, 3), kCharOther);
    EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("Index beyond end of string")));
}

TEST(CaseMapping, SingleUnits)
{
    struct Case {
        char16_t unit;
        char16_t upper;
        char16_t lower;
    };
    const Case cases[] = {
        {u'a', u'A', u'a'},         {u'z', u'Z', u'z'},         {u'A', u'A', u'a'},
        {u'Z', u'Z', u'z'},         {u'{', u'{', u'{'},         {u'@', u'@', u'@'},
        {u'5', u'5', u'5'},         {0x00E0, 0x00C0, 0x00E0},   {0x00F6, 0x00D6, 0x00F6},
        {0x00F8, 0x00D8, 0x00F8},   {0x00FE, 0x00DE, 0x00FE},   {0x00C0, 0x00C0, 0x00E0},
        {0x00D6, 0x00D6, 0x00F6},   {0x00D8, 0x00D8, 0x00F8},   {0x00DE, 0x00DE, 0x00FE},
        {0x00F7, 0x00F7, 0x00F7},   // division sign
        {0x00D7, 0x00D7, 0x00D7},   // multiplication sign
        {0x00DF, 0x00DF, 0x00DF},   // sharp s: its upper case is two units
        {0x00B5, 0x00B5, 0x00B5},   // below U+00FF only a-z and the Latin-1 letters change
        {0x00FF, 0x0178, 0x00FF},   {0x0178, 0x0178, 0x00FF},   {0x0101, 0x0100, 0x0101},
        {0x0100, 0x0100, 0x0101},   {0x03C3, 0x03A3, 0x03C3},   {0x03C2, 0x03A3, 0x03C2},
        {0x03A3, 0x03A3, 0x03C3},   {0x0430, 0x0410, 0x0430},   {0x0410, 0x0410, 0x0430},
        {0x0131, u'I', 0x0131},     // dotless i
        {0x0149, 0x0149, 0x0149},   // n preceded by apostrophe: two units in upper case
        {0x0130, 0x0130, 0x0130},   // capital I with dot: two units in lower case
        {0x01C5, 0x01C5, 0x01C6},   // title case counts as upper case
        {0x1E9E, 0x1E9E, 0x00DF},   // capital sharp s
        {0x1FB3, 0x1FB3, 0x1FB3},   // alpha with ypogegrammeni: two units in upper case
        {0x1FBC, 0x1FBC, 0x1FB3},   // its title case form
        {0x24D0, 0x24D0, 0x24D0},   // circled letter: a symbol
        {0x2160, 0x2160, 0x2160},   // Roman numeral one: a number, not a letter
        {0x4E2D, 0x4E2D, 0x4E2D},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(UpperCaseChar(c.unit), c.upper) << Hex(c.unit).toStdString();
        EXPECT_EQ(LowerCaseChar(c.unit), c.lower) << Hex(c.unit).toStdString();
    }
}

TEST(CaseMapping, ChangedUnitsChangeClass)
{
    // A unit that changes case becomes a letter of the other case, never a
    // surrogate or anything else.
    QStringList faults;
    for (uint32_t unit = 0; unit <= 0xFFFF; ++unit) {
        const char16_t c = char16_t(unit);
        const char16_t upper = UpperCaseChar(c);
        const char16_t lower = LowerCaseChar(c);
        if (upper != c && (TypeOfChar(c) != kCharLower || TypeOfChar(upper) != kCharUpper))
            faults.append(QStringLiteral("upper %1 -> %2").arg(Hex(c), Hex(upper)));
        if (lower != c && (TypeOfChar(c) != kCharUpper || TypeOfChar(lower) != kCharLower))
            faults.append(QStringLiteral("lower %1 -> %2").arg(Hex(c), Hex(lower)));
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.mid(0, 20).join(QStringLiteral(", ")).toStdString();
}

TEST(CaseMapping, AgreesWithTheSingleUnitFullMappingsOverTheWholeBasicPlane)
{
    // From U+00FF on: a letter of the other case takes its full mapping when
    // that is one unit; everything else stays.
    QStringList faults;
    for (uint32_t unit = 0xFF; unit <= 0xFFFF; ++unit) {
        const char16_t c = char16_t(unit);
        const QString upper = QString(QChar(c)).toUpper();
        const QString lower = QString(QChar(c)).toLower();
        const char16_t expectedUpper = TypeOfChar(c) == kCharLower && upper.size() == 1 ? upper.at(0).unicode() : c;
        const char16_t expectedLower = TypeOfChar(c) == kCharUpper && lower.size() == 1 ? lower.at(0).unicode() : c;
        if (UpperCaseChar(c) != expectedUpper)
            faults.append(QStringLiteral("upper %1 -> %2").arg(Hex(c), Hex(UpperCaseChar(c))));
        if (LowerCaseChar(c) != expectedLower)
            faults.append(QStringLiteral("lower %1 -> %2").arg(Hex(c), Hex(LowerCaseChar(c))));
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.mid(0, 20).join(QStringLiteral(", ")).toStdString();
}

TEST(CaseMapping, WholeStringsUseFullMappings)
{
    EXPECT_EQ(UpperCaseString(QString::fromUtf8("straße")), QStringLiteral("STRASSE"));
    EXPECT_EQ(LowerCaseString(QString::fromUtf8("ÀB Σ")), QString::fromUtf8("àb σ"));
}

TEST(CharacterPredicates, CombineTheClasses)
{
    using Predicate = std::function<bool(char16_t)>;
    struct Case {
        const char *name;
        Predicate predicate;
        QString members;
        QString others;
    };
    const Case cases[] = {
        {"CharIsLetter", CharIsLetter, QString::fromUtf8("aZéǅ"), QString::fromUtf8("5 ,\x07中")},
        {"CharIsLetterOrNumber", CharIsLetterOrNumber, QString::fromUtf8("aZ5٠"), QString::fromUtf8(" ,€中")},
        {"CharIsSpaceOrNumber", CharIsSpaceOrNumber, QString::fromUtf8("5 \t\n\u00a0"), QString::fromUtf8("a,\x07")},
        {"CharIsSpaceOrPunct", CharIsSpaceOrPunct, QString::fromUtf8(" ,€+\u2028"), QString::fromUtf8("a5\x07中")},
        {"CharIsLineBreak", CharIsLineBreak, QString::fromUtf8("\n\x0b\x0c\r\u0085\u2028\u2029"),
         QString::fromUtf8("\t \u00a0a")},
    };
    for (const Case &c : cases) {
        for (const QChar member : c.members)
            EXPECT_TRUE(c.predicate(member.unicode())) << c.name << " " << Hex(member.unicode()).toStdString();
        for (const QChar other : c.others)
            EXPECT_FALSE(c.predicate(other.unicode())) << c.name << " " << Hex(other.unicode()).toStdString();
    }
}

TEST(CharacterPredicates, CurrencySigns)
{
    const QString signs = QString::fromUtf8("$¢₽₺₴£₨₮₦¥₩₱৲€฿₭৳૱௹﷼₹₲₪₡₫៛₵₢₸₤₳₥₠₣₰₧₯₶");
    ASSERT_EQ(signs.size(), 38);
    for (const QChar sign : signs)
        EXPECT_TRUE(CharIsCurrency(sign.unicode())) << Hex(sign.unicode()).toStdString();
    // The generic currency sign, the bitcoin sign and other symbols are not in the list.
    for (const char16_t other : {char16_t(0x00A4), char16_t(0x20BF), char16_t(u'#'), char16_t(u'%'), char16_t(u'S')})
        EXPECT_FALSE(CharIsCurrency(other)) << Hex(other).toStdString();
}
