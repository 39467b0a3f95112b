/*
 * Evaluates a typed expression ending in "=" and returns either the formatted result or a message
 * in angle brackets. The text is lowercased and split into tokens, which ReadExpression puts into
 * postfix order, using an operator stack for infix input and passing RPN input straight through.
 * Evaluate runs that list over a stack of values, and FormatResult turns the one remaining value
 * into text. The _operators table ties the stages together, because a token's kind is its index
 * there. No state outlives a call.
 */
#include "Core/calculator.h"

#include "bwCharacters.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <new>
#include <string_view>
#include <vector>

namespace {

// Token kinds: 0 to 48 are the named functions (indexes of _operators).
enum TokenKind : int32_t {
    // The symbols are numbered directly after the last function, so one index serves _operators
    // for both.
    kNumber = 49,
    kPlus = 50,
    kComma = 51,
    kDivide = 52,
    kEquals = 53,
    kLeftParen = 54,
    kRemainder = 55,
    kTimes = 56,
    kPower = 57,
    kRightParen = 58,
    kMinus = 59,
    // One past the end of the table, so it must not be used as an index into it.
    kNoToken = 60,
};

// The value has meaning only for kNumber. The constants e and pi also arrive as kNumber, so the
// later stages never see their table rows.
struct Token
{
    int32_t kind;
    double value;
};

struct OperatorInfo
{
    // 0 marks what an incoming operator must not pop from the stack, such as "(" and the
    // functions; otherwise the larger number binds tighter. The 4 of "=" makes an operator after
    // it move it to the output, where Evaluate finds it out of place.
    int32_t precedence;
    // Evaluate copies this many values into an array of three, which fma fills.
    int32_t operandCount;
    uint8_t degreesIn;   // in degree mode the first operand comes in degrees
    uint8_t degreesOut;  // in degree mode the result goes out in degrees
    std::string_view name;
};

// In the ordinal order of the names: the look-up bisects it.
constexpr std::array<OperatorInfo, 60> _operators{{
    {0, 1, 0, 0, "abs"},   {0, 1, 0, 1, "acos"},   {0, 1, 0, 1, "acosh"},  {0, 1, 0, 1, "asin"},
    {0, 1, 0, 1, "asinh"}, {0, 1, 0, 1, "atan"},   {0, 2, 0, 1, "atan2"},  {0, 1, 0, 1, "atanh"},
    {0, 1, 0, 0, "cbrt"},  {0, 1, 0, 0, "ceil"},   {0, 1, 0, 0, "cels"},   {0, 1, 1, 0, "cos"},
    {0, 1, 1, 0, "cosh"},  {0, 1, 0, 0, "deg"},    {0, 2, 0, 0, "dim"},    {0, 0, 0, 0, "e"},
    {0, 1, 0, 0, "erf"},   {0, 1, 0, 0, "erfc"},   {0, 1, 0, 0, "exp"},    {0, 1, 0, 0, "exp2"},
    {0, 1, 0, 0, "expm1"}, {0, 1, 0, 0, "fahr"},   {0, 1, 0, 0, "floor"},  {0, 3, 0, 0, "fma"},
    {0, 1, 0, 0, "gamma"}, {0, 2, 0, 0, "hypot"},  {0, 2, 0, 0, "ldexp"},  {0, 1, 0, 0, "lgamma"},
    {0, 1, 0, 0, "log"},   {0, 1, 0, 0, "log10"},  {0, 1, 0, 0, "log1p"},  {0, 1, 0, 0, "log2"},
    {0, 2, 0, 0, "max"},   {0, 2, 0, 0, "min"},    {0, 2, 0, 0, "mod"},    {0, 1, 0, 0, "nearbyint"},
    {0, 0, 0, 0, "pi"},    {0, 2, 0, 0, "pow"},    {0, 1, 0, 0, "rad"},    {0, 2, 0, 0, "remainder"},
    {0, 1, 0, 0, "rint"},  {0, 1, 0, 0, "round"},  {0, 2, 0, 0, "scalbn"}, {0, 1, 1, 0, "sin"},
    {0, 1, 1, 0, "sinh"},  {0, 1, 0, 0, "sqrt"},   {0, 1, 1, 0, "tan"},    {0, 1, 1, 0, "tanh"},
    {0, 1, 0, 0, "trunc"},
    {0, 0, 0, 0, {}},  // number
    {1, 2, 0, 0, {}},  // +
    {0, 0, 0, 0, {}},  // ,
    {2, 2, 0, 0, {}},  // /
    {4, 0, 0, 0, {}},  // =
    {0, 0, 0, 0, {}},  // (
    {2, 2, 0, 0, {}},  // %
    {2, 2, 0, 0, {}},  // *
    {3, 2, 0, 0, {}},  // ^
    {0, 0, 0, 0, {}},  // )
    {1, 2, 0, 0, {}},  // -
}};

// Table rows, these constants and the case numbers in Compute count by the same index. Inserting a
// name shifts the later rows, and the assertion below notices a wrong order but not a case number
// left behind.
constexpr int32_t kFunctionCount = 49;
constexpr int32_t kConstantE = 15;
constexpr int32_t kConstantPi = 36;

// Runs at compile time. The comparison is strict, so a duplicate name fails as well; rows from 49
// on are symbols without names and stay out of it.
constexpr bool NamesAreOrdered()
{
    for (int32_t i = 1; i < kFunctionCount; ++i) {
        if (!(_operators[i - 1].name < _operators[i].name))
            return false;
    }
    return true;
}
static_assert(NamesAreOrdered(), "the name look-up bisects the table");

constexpr double kPi = 3.141592653589793;
constexpr double kE = 2.718281828459045;
// Exponents beyond this make every double infinite or zero; reading stops
// growing the number there so that long runs of digits cannot overflow it.
constexpr int32_t kExponentCeiling = 100000;

// Failures travel as pointers to these strings, with null for success, so the strings need static
// lifetime. Each starts with "<", which a formatted number never does.
const QString kFailed = QStringLiteral("<failed>");
const QString kUnknownSymbol = QStringLiteral("<unknown symbol>");
const QString kUnknownFunction = QStringLiteral("<unknown function>");
const QString kBadNumber = QStringLiteral("<bad number>");
const QString kMissingExponent = QStringLiteral("<missing exponent after 'e'>");
const QString kParenthesesInRpn = QStringLiteral("<comma or parentheses in RPN>");
const QString kMisplacedComma = QStringLiteral("<misplaced comma or mismatched parentheses>");
const QString kMismatchedParentheses = QStringLiteral("<mismatched parentheses>");
const QString kEmpty = QStringLiteral("<empty>");
const QString kNoEquals = QStringLiteral("<no '='>");
const QString kSuperfluousEquals = QStringLiteral("<superfluous =>");
const QString kMissingOperand = QStringLiteral("<missing operand>");
const QString kDivideByZero = QStringLiteral("<divide by 0>");
const QString kInfinite = QStringLiteral("<infinite>");
const QString kBadExpression = QStringLiteral("<bad expression>");

bool IsDigit(char16_t unit)
{
    return TypeOfChar(unit) == kCharDigit;
}

int32_t DigitValue(char16_t unit)
{
    // digitValue gives -1 for a unit without a decimal value; it then counts as 0.
    return std::max(QChar(unit).digitValue(), 0);
}

// The function named by the units, or -1.
int32_t FunctionForName(QStringView name)
{
    // The search covers the half-open range from low to high and takes at most six comparisons for
    // 49 names. The names are lowercase and case matters, so it relies on CalculateExpression
    // having lowercased the text.
    int32_t low = 0;
    int32_t high = kFunctionCount;
    while (low < high) {
        const int32_t middle = (low + high) / 2;
        const std::string_view candidate = _operators[middle].name;
        const int order = QStringView(name).compare(QLatin1String(candidate.data(), qsizetype(candidate.size())),
                                                    Qt::CaseSensitive);
        if (order == 0)
            return middle;
        if (order < 0)
            high = middle;
        else
            low = middle + 1;
    }
    return -1;
}

// Reads a number from its leading "-", "." or first digit.
bool _ReadNumber(const char16_t *text, int32_t length, int32_t *position, double *value, const QString **error)
{
    // The caller's position and value change only when a whole number has been read. "1.5e-3" goes
    // from 1 to 1 + 5 * 0.1 = 1.5, then times 10^-3 to 0.0015.
    int32_t at = *position;
    const bool negative = text[at] == u'-';
    if (negative)
        ++at;
    double number = 0.0;
    bool fraction = false;
    double factor = 0.1;
    while (at < length) {
        const char16_t unit = text[at];
        if (IsDigit(unit)) {
            if (fraction) {
                number += DigitValue(unit) * factor;
                factor /= 10;
            } else {
                number = number * 10 + DigitValue(unit);
            }
            ++at;
        } else if (unit == u'.') {
            if (fraction) {
                *error = &kBadNumber;
                return false;
            }
            fraction = true;
            ++at;
        } else if (unit == u'e') {
            // An "e" directly after a digit is always taken as an exponent, so "2e=" is reported
            // as a missing exponent and not read as 2 and the constant e.
            ++at;
            bool negativeExponent = false;
            if (at < length && (text[at] == u'+' || text[at] == u'-')) {
                negativeExponent = text[at] == u'-';
                ++at;
            }
            if (at >= length || !IsDigit(text[at])) {
                *error = &kMissingExponent;
                return false;
            }
            int32_t exponent = 0;
            // The ceiling is applied at each digit, so the intermediate value stays at or below
            // 1,000,009 and fits in 32 bits, while the remaining digits are still consumed.
            for (; at < length && IsDigit(text[at]); ++at)
                exponent = std::min(exponent * 10 + DigitValue(text[at]), kExponentCeiling);
            number *= std::pow(10.0, negativeExponent ? -exponent : exponent);
            break;
        } else {
            break;  // "," and everything else end the number
        }
    }
    *value = negative ? -number : number;
    *position = at;
    return true;
}

// Whether a "-" after the token of this kind is a sign.
bool SignMayFollow(int32_t kind)
{
    // After these kinds no left operand is waiting, so "2*-3" contains the number -3. After a
    // number, a ")" or a function name the "-" is the operator, as in "5-3".
    switch (kind) {
    case kPlus:
    case kMinus:
    case kTimes:
    case kDivide:
    case kRemainder:
    case kPower:
    case kEquals:
    case kLeftParen:
    case kComma:
        return true;
    default:
        return false;
    }
}

int32_t SymbolKind(char16_t unit)
{
    switch (unit) {
    case u'+': return kPlus;
    case u'*': return kTimes;
    case u'/': return kDivide;
    case u'%': return kRemainder;
    case u'^': return kPower;
    case u'(': return kLeftParen;
    case u')': return kRightParen;
    case u',': return kComma;
    case u'=': return kEquals;
    default: return kNoToken;
    }
}

// Reads the token at the position; the token's kind on entry is the kind read
// before. False at the end of the text, or with error set when malformed.
bool _GetNextToken(const char16_t *text, int32_t length, int32_t *position, Token *token, const QString **error)
{
    // The token doubles as memory: its old kind is saved before the reset because it decides
    // whether a "-" is a sign. The caller must therefore pass the same token each time.
    const int32_t previous = token->kind;
    *token = {kNoToken, 0.0};
    *error = nullptr;
    int32_t at = *position;
    while (at < length && text[at] == u' ')
        ++at;
    *position = at;
    if (at >= length)
        return false;
    const char16_t unit = text[at];
    // The sign becomes part of the number and so binds tighter than any operator: "-2^2=" gives 4.
    // A "-" ahead of "(" or a name is always the operator.
    const bool signedNumber = unit == u'-' && at + 1 < length
                              && (IsDigit(text[at + 1]) || text[at + 1] == u'.') && SignMayFollow(previous);
    if (IsDigit(unit) || unit == u'.' || signedNumber) {
        if (!_ReadNumber(text, length, position, &token->value, error))
            return false;
        token->kind = kNumber;
        return true;
    }
    if (unit == u'-') {
        token->kind = kMinus;
        *position = at + 1;
        return true;
    }
    if (const int32_t kind = SymbolKind(unit); kind != kNoToken) {
        token->kind = kind;
        *position = at + 1;
        return true;
    }
    if (CharIsLetter(unit)) {
        int32_t end = at + 1;
        // Digits belong to the name, so "log10" and "atan2" are read whole.
        while (end < length && CharIsLetterOrNumber(text[end]))
            ++end;
        const int32_t function = FunctionForName(QStringView(text + at, end - at));
        if (function < 0) {
            *error = &kUnknownFunction;
            return false;
        }
        if (function == kConstantE)
            *token = {kNumber, kE};
        else if (function == kConstantPi)
            *token = {kNumber, kPi};
        else
            token->kind = function;
        *position = end;
        return true;
    }
    *error = &kUnknownSymbol;
    return false;
}

// Moves the entries above the topmost "(" to the output; answers the index of
// that "(", which stays, or -1 when there is none and all were moved.
int64_t _PopToLeftParen(std::vector<Token> *operatorStack, std::vector<Token> *output)
{
    // Index 0 is a valid answer, for a "(" at the bottom of the stack, which is why callers test
    // for less than 0.
    while (!operatorStack->empty()) {
        if (operatorStack->back().kind == kLeftParen)
            return int64_t(operatorStack->size()) - 1;
        output->push_back(operatorStack->back());
        operatorStack->pop_back();
    }
    return -1;
}

// One infix token into the output (by way of the operator stack); the
// marker of a failure, or null.
const QString *InfixToken(const Token &token, std::vector<Token> *stack, std::vector<Token> *output)
{
    // This is the shunting-yard method: numbers go straight out, while operators wait on the stack
    // until a later token releases them. "1+2*3=" leaves as 1 2 3 * + =.
    const int32_t kind = token.kind;
    if (kind == kNumber) {
        output->push_back(token);
        return nullptr;
    }
    if (kind < kFunctionCount || kind == kLeftParen) {
        stack->push_back(token);
        return nullptr;
    }
    // A comma finishes one argument and keeps the "(" for the next. Arguments are not counted
    // here; Evaluate notices missing or leftover values.
    if (kind == kComma)
        return _PopToLeftParen(stack, output) < 0 ? &kMisplacedComma : nullptr;
    if (kind == kRightParen) {
        if (_PopToLeftParen(stack, output) < 0)
            return &kMismatchedParentheses;
        // The "(" itself is dropped. A function right below it now has its arguments complete and
        // follows them into the output: "max(1,2)" becomes 1 2 max.
        stack->pop_back();
        if (!stack->empty() && stack->back().kind < kFunctionCount) {
            output->push_back(stack->back());
            stack->pop_back();
        }
        return nullptr;
    }
    // Equal precedence releases the waiting operator except for "^". "8-3-2=" becomes 8 3 - 2 - =
    // and gives 3; "2^3^2=" becomes 2 3 2 ^ ^ = and gives 512.
    const int32_t precedence = _operators[kind].precedence;
    while (!stack->empty()) {
        const Token top = stack->back();
        // An "=" clears the whole stack whatever the precedences; a "(" still there was never
        // closed.
        if (kind == kEquals) {
            if (top.kind == kLeftParen)
                return &kMismatchedParentheses;
        } else {
            const int32_t topPrecedence = _operators[top.kind].precedence;
            // A function without parentheses also stays on the stack here and so applies to the
            // sum after it: "sqrt 4+5=" gives 3.
            if (topPrecedence == 0)
                break;
            // "^" binds from the right: one on the stack waits for the new one.
            const bool move = topPrecedence > precedence || (top.kind != kPower && topPrecedence == precedence);
            if (!move)
                break;
        }
        output->push_back(top);
        stack->pop_back();
    }
    stack->push_back(token);
    return nullptr;
}

// Tokens in the order to apply them; the marker of a failure, or null.
const QString *ReadExpression(const QString &text, bool rpn, std::vector<Token> *output)
{
    const char16_t *units = reinterpret_cast<const char16_t *>(text.utf16());
    const int32_t length = int32_t(text.size());
    std::vector<Token> stack;
    // Starting with a kind that SignMayFollow accepts lets a leading "-" be a sign, as in "-5+2=".
    Token token{kPlus, 0.0};
    const QString *error = nullptr;
    int32_t position = 0;
    while (_GetNextToken(units, length, &position, &token, &error)) {
        if (rpn) {
            if (token.kind == kLeftParen || token.kind == kRightParen || token.kind == kComma)
                return &kParenthesesInRpn;
            output->push_back(token);
        } else if (const QString *failure = InfixToken(token, &stack, output)) {
            return failure;
        }
    }
    // The loop stops both at the end of the text and at a malformed token; error tells them apart.
    if (error)
        return error;
    // RPN input never used the stack, so nothing happens here for it. After infix input that ends
    // in "=", the stack holds just that token.
    while (!stack.empty()) {
        if (stack.back().kind == kLeftParen)
            return &kMismatchedParentheses;
        output->push_back(stack.back());
        stack.pop_back();
    }
    return nullptr;
}

double Degrees(double radians)
{
    return radians * 180 / kPi;
}

double Radians(double degrees)
{
    return degrees * kPi / 180;
}

// The integer operand of ldexp and scalbn, cut toward zero; beyond the
// ceiling every result is infinite or zero anyway.
int ExponentOperand(double value)
{
    // Clamping precedes the conversion because a double beyond the range of int has no defined
    // conversion. 2.9 gives 2 and -2.9 gives -2.
    return int(std::clamp(std::trunc(value), double(-kExponentCeiling), double(kExponentCeiling)));
}

// Applies the operator or function to its operands (the deepest first).
double Compute(int32_t kind, const double *x)
{
    // Cases 0 to 48 are row numbers of _operators; 15 and 36 are absent because e and pi became
    // numbers during reading. Domain errors such as the square root of -1 come back as NaN for
    // Evaluate to reject.
    switch (kind) {
    case 0: return std::fabs(x[0]);
    case 1: return std::acos(x[0]);
    case 2: return std::acosh(x[0]);
    case 3: return std::asin(x[0]);
    case 4: return std::asinh(x[0]);
    case 5: return std::atan(x[0]);
    case 6: return std::atan2(x[0], x[1]);
    case 7: return std::atanh(x[0]);
    case 8: return std::cbrt(x[0]);
    case 9: return std::ceil(x[0]);
    // 212 gives 100; case 21 reverses it.
    case 10: return (x[0] - 32) * 5 / 9;
    case 11: return std::cos(x[0]);
    case 12: return std::cosh(x[0]);
    case 13: return Degrees(x[0]);
    case 14: return std::fdim(x[0], x[1]);
    case 16: return std::erf(x[0]);
    case 17: return std::erfc(x[0]);
    case 18: return std::exp(x[0]);
    case 19: return std::exp2(x[0]);
    case 20: return std::expm1(x[0]);
    case 21: return x[0] * 9 / 5 + 32;
    case 22: return std::floor(x[0]);
    case 23: return std::fma(x[0], x[1], x[2]);
    case 24: return std::tgamma(x[0]);
    case 25: return std::hypot(x[0], x[1]);
    // A NaN is passed through because clamp would not remove it and its conversion to int is
    // undefined.
    case 26: return std::isnan(x[1]) ? x[1] : std::ldexp(x[0], ExponentOperand(x[1]));
    case 27: return std::lgamma(x[0]);
    case 28: return std::log(x[0]);
    case 29: return std::log10(x[0]);
    case 30: return std::log1p(x[0]);
    case 31: return std::log2(x[0]);
    case 32: return std::fmax(x[0], x[1]);
    case 33: return std::fmin(x[0], x[1]);
    case 34: return std::fmod(x[0], x[1]);
    case 35: return std::nearbyint(x[0]);
    case 37: return std::pow(x[0], x[1]);
    case 38: return Radians(x[0]);
    case 39: return std::remainder(x[0], x[1]);
    case 40: return std::rint(x[0]);
    case 41: return std::round(x[0]);
    case 42: return std::isnan(x[1]) ? x[1] : std::scalbn(x[0], ExponentOperand(x[1]));
    case 43: return std::sin(x[0]);
    case 44: return std::sinh(x[0]);
    case 45: return std::sqrt(x[0]);
    case 46: return std::tan(x[0]);
    case 47: return std::tanh(x[0]);
    case 48: return std::trunc(x[0]);
    case kPlus: return x[0] + x[1];
    case kMinus: return x[0] - x[1];
    case kTimes: return x[0] * x[1];
    case kDivide: return x[0] / x[1];
    case kRemainder: return std::fmod(x[0], x[1]);
    case kPower: return std::pow(x[0], x[1]);
    default: return std::nan("");
    }
}

// Runs the output; the marker of a failure, or null with the value.
const QString *Evaluate(std::vector<Token> &output, bool useDegrees, double *result)
{
    if (output.empty() || (output.size() == 1 && output[0].kind == kEquals))
        return &kEmpty;
    if (output.back().kind != kEquals)
        return &kNoEquals;
    // The closing "=" is only a marker. Another one still in the list has an operand count of 0
    // and is caught in the loop: "1=2=" leaves 1 2 =.
    output.pop_back();
    std::vector<double> values;
    values.reserve(20);
    for (const Token &token : output) {
        if (token.kind == kNumber) {
            values.push_back(token.value);
            continue;
        }
        const OperatorInfo &info = _operators[token.kind];
        if (info.operandCount == 0)
            return &kSuperfluousEquals;
        // Without this test the copy below would start ahead of the first value. "+3=" ends here,
        // as its "+" finds a single value.
        if (values.size() < size_t(info.operandCount))
            return &kMissingOperand;
        double operands[3];
        // Taken from the end in unchanged order, so for "8-3=" operands[0] is 8 and operands[1] is
        // 3.
        std::copy(values.end() - info.operandCount, values.end(), operands);
        values.resize(values.size() - size_t(info.operandCount));
        // Only "/" has its own message for a zero divisor; "%" and mod yield NaN there and are
        // reported by the finite test below.
        if (token.kind == kDivide && operands[1] == 0)
            return &kDivideByZero;
        // In degree mode sin(30) is computed from 0.5236 and gives 0.5, and atan(1) is turned from
        // 0.7854 into 45. Converting the first operand is enough, as each function marked
        // degreesIn has just one.
        if (useDegrees && info.degreesIn)
            operands[0] = Radians(operands[0]);
        double value = Compute(token.kind, operands);
        if (useDegrees && info.degreesOut)
            value = Degrees(value);
        if (!std::isfinite(value))
            return &kInfinite;
        values.push_back(value);
    }
    // Each token that succeeds leaves one value, so there is at least one. More than one means
    // operands that nothing combined, as in "1 2=".
    if (values.size() != 1)
        return &kBadExpression;
    *result = values[0];
    return nullptr;
}

// printf's "%.*g" and "%.*f" in the POSIX locale, whatever the process's
// locale says.
QString FormatResult(double value, bool allowScientific, int32_t significantDigits)
{
    // A negative precision means the default, as in printf; an absurd one is
    // held to what a double can show.
    const int precision = significantDigits < 0 ? 6 : std::min(significantDigits, 340);
    // The largest double has 309 digits before the point, so 400 bytes beyond the precision leave
    // room for sign and point.
    std::vector<char> buffer(size_t(precision) + 400);
    std::to_chars_result written;
    // In scientific mode the precision counts significant digits, and 0 is raised to 1 as in "%g":
    // 1234567 at 3 gives "1.23e+06". Otherwise it counts decimals, and whole numbers get none: 2.5
    // at 2 gives "2.50", while 3 gives "3".
    if (allowScientific)
        written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::general,
                                std::max(precision, 1));
    else if (std::floor(value) == value)
        written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, 0);
    else
        written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed,
                                precision);
    // to_chars writes no terminating NUL, so the length comes from its end pointer.
    return QString::fromLatin1(buffer.data(), qsizetype(written.ptr - buffer.data()));
}

} // namespace

QString CalculateExpression(const QString &expression, bool rpn, bool useDegrees, bool allowScientific,
                            int32_t significantDigits)
{
    try {
        std::vector<Token> output;
        output.reserve(20);
        // Lowercasing lets "SIN" and "1E3" be read. The temporary string may go away after this
        // call because tokens hold only kinds and values.
        if (const QString *failure = ReadExpression(expression.toLower(), rpn, &output))
            return *failure;
        double value = 0.0;
        if (const QString *failure = Evaluate(output, useDegrees, &value))
            return *failure;
        return FormatResult(value, allowScientific, significantDigits);
    } catch (const std::bad_alloc &) {
        return kFailed;
    }
}
