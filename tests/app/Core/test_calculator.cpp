/*
 * Runs expressions through the calculator and compares the text it returns. Faults come back in
 * that same text as markers in angle brackets, so results and errors are tested in the same way.
 * Most tests walk a table of expressions through a small wrapper that fills in the usual options;
 * the others cover number formats, very large input and a comparison with cases computed by a
 * Python script.
 */
#include "Core/calculator.h"
#include "ZipTools.h"

#include <gtest/gtest.h>

#include <clocale>

namespace CalculatorTests {

namespace {

// The defaults mean ordinary notation with angles in radians. It stays a plain aggregate so that
// table rows can write {} or {true, false}.
struct Options
{
    bool rpn = false;
    bool degrees = false;
};

QString Calculate(const QString &expression, bool scientific, Options options = {}, int32_t digits = 6)
{
    return CalculateExpression(expression, options.rpn, options.degrees, scientific, digits);
}

} // namespace

// The examples every user of the calculator meets; where both formats give
// the same text, both are checked.
TEST(Calculator, GivesTheDocumentedResults)
{
    const Options degrees{false, true};
    const Options rpn{true, false};
    // Powers group from the right, so 2^3^2 is 2^9 = 512 and not 8^2 = 64, while a leading minus
    // belongs to the number: -2^2 is (-2)^2 = 4. Plain format drops the decimals of a whole result
    // and otherwise keeps all six, hence "45" but "0.500000". A typed 1e999 is shown as "inf",
    // whereas a remainder by zero or the root of a negative number gives a marker.
    const struct {
        const char16_t *expression;
        Options options;
        const char16_t *plain;       // without scientific format
        const char16_t *scientific;  // with it
    } cases[] = {
        {u"2+3*4=", {}, u"14", u"14"},
        {u"2^3^2=", {}, u"512", u"512"},
        {u"10-4-3=", {}, u"3", u"3"},
        {u"2*(1+2)-3=", {}, u"3", u"3"},
        {u"-2^2=", {}, u"4", u"4"},
        {u"3 -2=", {}, u"1", u"1"},
        {u"3*-2=", {}, u"-6", u"-6"},
        {u"1/3=", {}, u"0.333333", u"0.333333"},
        {u"1e20=", {}, u"100000000000000000000", u"1e+20"},
        {u"0*-1=", {}, u"-0", u"-0"},
        {u"1/0=", {}, u"<divide by 0>", u"<divide by 0>"},
        {u"5%0=", {}, u"<infinite>", u"<infinite>"},
        {u"sqrt(-1)=", {}, u"<infinite>", u"<infinite>"},
        {u"sin(30)=", degrees, u"0.500000", u"0.5"},
        {u"atan2(1,1)=", degrees, u"45", u"45"},
        {u"max(1)=", {}, u"<missing operand>", u"<missing operand>"},
        {u"sqrt(1,2)=", {}, u"<bad expression>", u"<bad expression>"},
        {u"(2=", {}, u"<mismatched parentheses>", u"<mismatched parentheses>"},
        {u"SQRT(16)=", {}, u"4", u"4"},
        {u"1,5=", {}, u"<misplaced comma or mismatched parentheses>", u"<misplaced comma or mismatched parentheses>"},
        {u"1+\t2=", {}, u"<unknown symbol>", u"<unknown symbol>"},
        {u"2 3 + =", rpn, u"5", u"5"},
        {u"=", {}, u"<empty>", u"<empty>"},
        {u"2=3=", {}, u"<superfluous =>", u"<superfluous =>"},
        {u"1e999=", {}, u"inf", u"inf"},
    };
    for (const auto &c : cases) {
        const QString expression = QString::fromUtf16(c.expression);
        EXPECT_EQ(Calculate(expression, false, c.options), QString::fromUtf16(c.plain)) << expression.toStdString();
        EXPECT_EQ(Calculate(expression, true, c.options), QString::fromUtf16(c.scientific)) << expression.toStdString();
    }
}

// Each marker for the fault it names, and the reading rules around them.
TEST(Calculator, NamesEachFault)
{
    // Faults met while reading win over a missing "=": both "2e" and "(1+2" lack it but name the
    // other fault. An operation that overflows, such as 1e308*10, gives "<infinite>", unlike a
    // number typed too large. A zero divisor is caught whatever its sign, and 0/0 counts as a
    // division by zero too.
    const struct {
        const char16_t *expression;
        bool rpn;
        const char16_t *result;
    } cases[] = {
        {u"", false, u"<empty>"},
        {u"2+3", false, u"<no '='>"},
        {u"1.2.3=", false, u"<bad number>"},
        {u"2e=", false, u"<missing exponent after 'e'>"},
        {u"2e", false, u"<missing exponent after 'e'>"},
        {u"2e+=", false, u"<missing exponent after 'e'>"},
        {u"foo(2)=", false, u"<unknown function>"},
        {u"2$3=", false, u"<unknown symbol>"},
        {u"2\u00A03=", false, u"<unknown symbol>"},
        {u"1)=", false, u"<mismatched parentheses>"},
        {u"(1+2", false, u"<mismatched parentheses>"},
        {u"2+=", false, u"<missing operand>"},
        {u"(1 2)=", true, u"<comma or parentheses in RPN>"},
        {u"1 2=", true, u"<bad expression>"},
        {u"1e308*10=", false, u"<infinite>"},
        {u"exp(1000)=", false, u"<infinite>"},
        {u"1e999-1e999=", false, u"<infinite>"},
        {u"log(0)=", false, u"<infinite>"},
        {u"0/0=", false, u"<divide by 0>"},
        {u"1/-0=", false, u"<divide by 0>"},
    };
    for (const auto &c : cases) {
        const QString expression = QString::fromUtf16(c.expression);
        EXPECT_EQ(Calculate(expression, true, {c.rpn, false}), QString::fromUtf16(c.result))
            << expression.toStdString();
    }
}

TEST(Calculator, ReadsNumbersSignsNamesAndConstants)
{
    // The exponent of ldexp and scalbn loses its fraction before use: 3.9 becomes 3 and gives 8,
    // and -2.9 becomes -2 and gives 0.25, not 0.125. round takes a half away from zero, so 2.5
    // gives 3, while rint takes it to the even neighbour, 2. "10 % 4 * 2" is (10 % 4) * 2 = 4;
    // grouped from the right it would be 2.
    const struct {
        const char16_t *expression;
        const char16_t *result;
    } cases[] = {
        {u"2.5e-1=", u"0.25"},
        {u"1E+3=", u"1000"},
        {u".=", u"0"},
        {u"-.5*2=", u"-1"},
        {u"2-3=", u"-1"},                // a "-" after a number is the operator
        {u"(1)-1=", u"0"},               // and after ")"
        {u"2--3=", u"5"},                // a sign after the operator
        {u"2*(-3)=", u"-6"},             // after "("
        {u"max(-1,-2)=", u"-1"},         // after ","
        {u"2-=", u"<missing operand>"},  // a last "-" is the operator
        {u"Pi*2=", u"6.28319"},
        {u"e=", u"2.71828"},
        {u"2^-1=", u"0.5"},
        {u"fma(2,3,4)=", u"10"},
        {u"ldexp(1,3.9)=", u"8"},        // the exponent is cut toward zero
        {u"scalbn(1,-2.9)=", u"0.25"},
        {u"cels(212)=", u"100"},
        {u"fahr(100)=", u"212"},
        {u"deg(pi)=", u"180"},
        {u"rad(180)=", u"3.14159"},
        {u"round(2.5)=", u"3"},
        {u"rint(2.5)=", u"2"},
        {u"10 % 4 * 2=", u"4"},          // one precedence, from the left
        {u"2*3^2=", u"18"},
        {u"  7  =", u"7"},
    };
    for (const auto &c : cases) {
        const QString expression = QString::fromUtf16(c.expression);
        EXPECT_EQ(Calculate(expression, true), QString::fromUtf16(c.result)) << expression.toStdString();
    }
}

TEST(Calculator, FormatsWithTheDigitsAskedAndAPointForDecimals)
{
    // The digits count decimals in plain format but significant digits in scientific format. 2/3
    // looks the same either way with two of them, but 123456789 with three becomes 1.23e+08. With
    // none, 0.667 rounds to 1.
    EXPECT_EQ(Calculate(QStringLiteral("2/3="), false, {}, 2), QStringLiteral("0.67"));
    EXPECT_EQ(Calculate(QStringLiteral("2/3="), true, {}, 2), QStringLiteral("0.67"));
    EXPECT_EQ(Calculate(QStringLiteral("2/3="), false, {}, 0), QStringLiteral("1"));
    EXPECT_EQ(Calculate(QStringLiteral("123456789="), true, {}, 3), QStringLiteral("1.23e+08"));
    EXPECT_EQ(Calculate(QStringLiteral("-2.5="), false, {}, 1), QStringLiteral("-2.5"));
    // A locale with a decimal comma changes nothing.
    const char *saved = std::setlocale(LC_NUMERIC, nullptr);
    // The name is copied because a later setlocale call may overwrite the storage this pointer
    // refers to.
    const std::string restore = saved ? saved : "C";
    // setlocale returns null where the German locale isn't installed, and the check is then
    // skipped. The locale belongs to the whole process, so it is put back for the tests that
    // follow.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        EXPECT_EQ(Calculate(QStringLiteral("1/4="), false, {}, 2), QStringLiteral("0.25"));
    }
    std::setlocale(LC_NUMERIC, restore.c_str());
}

// Input no one types by hand still ends in a marker or a result, quickly:
// deep nesting and megabyte expressions use no recursion and no quadratic work.
TEST(Calculator, HugeAndDeepInputEndsCleanly)
{
    const QString nested = QString(10000, u'(') + QStringLiteral("1") + QString(10000, u')') + QStringLiteral("=");
    EXPECT_EQ(Calculate(nested, true), QStringLiteral("1"));
    EXPECT_EQ(Calculate(QString(10000, u'(') + QStringLiteral("1="), true), QStringLiteral("<mismatched parentheses>"));
    EXPECT_EQ(Calculate(QStringLiteral("1") + QString(10000, u')') + QStringLiteral("="), true),
              QStringLiteral("<mismatched parentheses>"));

    QString sum = QStringLiteral("1");
    sum.reserve(1 << 20);
    while (sum.size() < (1 << 20))
        sum += QStringLiteral("+1");
    // The text grows by two characters from a length of 1 and ends at 1048577, which holds 524289
    // ones. That is also what size / 2 + 1 gives, and it just fits the six significant digits of
    // the scientific format.
    EXPECT_EQ(Calculate(sum + QStringLiteral("="), true), QString::number(sum.size() / 2 + 1));

    // Grouping from the right means no power can be computed until the last number is read, so
    // 500000 operators pile up first. Then 2^2, 2^4 and 2^16 still fit, and 2^65536 overflows.
    const QString power = QStringLiteral("2^").repeated(500000) + QStringLiteral("2=");
    EXPECT_EQ(Calculate(power, true), QStringLiteral("<infinite>"));
    const QString digits(1 << 20, u'9');
    EXPECT_EQ(Calculate(digits + QStringLiteral("="), true), QStringLiteral("inf"));
    EXPECT_EQ(Calculate(QStringLiteral("1e") + digits + QStringLiteral("="), true), QStringLiteral("inf"));
    EXPECT_EQ(Calculate(QStringLiteral("1e-") + digits + QStringLiteral("="), true), QStringLiteral("0"));
    EXPECT_EQ(Calculate(QString(1 << 20, u'x') + QStringLiteral("="), true), QStringLiteral("<unknown function>"));
    // In RPN this leaves 2^19 values and no operator to join them, the long form of "1 2=".
    EXPECT_EQ(Calculate(QStringLiteral("1 ").repeated(1 << 19) + QStringLiteral("="), true, {true, false}),
              QStringLiteral("<bad expression>"));
    EXPECT_EQ(Calculate(QString(1 << 20, u'='), true), QStringLiteral("<superfluous =>"));
}

// Random expressions over every operator and function against Python's math
// module; the script computes each case's expected text with "%.6g".
TEST(Calculator, AgreesWithPythonsMathModule)
{
    const ToolRun run = RunToolMerged(QStringLiteral(QUILO_PYTHON3),
                                {QStringLiteral(QUILO_CALCULATOR_CASES), QStringLiteral("20261215"),
                                 QStringLiteral("1000")});
    ASSERT_EQ(run.exitCode, 0) << run.output.constData();
    const QStringList lines = QString::fromUtf8(run.output).split(u'\n', Qt::SkipEmptyParts);
    // The script is asked for 1000 cases, and a shorter output must not pass as agreement.
    ASSERT_EQ(lines.size(), 1000);
    int failures = 0;
    for (const QString &line : lines) {
        // A line holds the angle unit, the expression and the expected text, parted by tabs.
        // Expressions may contain spaces, so only tabs split it.
        const QStringList fields = line.split(u'\t');
        ASSERT_EQ(fields.size(), 3) << line.toStdString();
        const QString result = Calculate(fields[1], true, {false, fields[0] == QStringLiteral("deg")});
        EXPECT_EQ(result, fields[2]) << line.toStdString();
        // The eleventh mismatch ends the loop, so that a general fault doesn't fill the log with a
        // thousand lines.
        if (result != fields[2] && ++failures > 10)
            break;
    }
}

} // namespace CalculatorTests
