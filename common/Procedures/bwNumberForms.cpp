#include "bwNumberForms.h"

#include "bwCharacters.h"

#include <QStringView>

#include <iterator>

namespace {

constexpr uint64_t kLargestRoman = 3999999;
// Below this the thousands are written with "m"; from here on with overlines.
constexpr uint64_t kFirstOverlinedRoman = 4000;
constexpr char16_t kOverline = u'\u0304';
constexpr int64_t kLargestFootnote = 385;
constexpr char16_t kFootnoteSymbols[] = {u'*', u'\u2020', u'\u2021', u'\u00A7', u'\u2016', u'#'};
constexpr int64_t kFootnoteSymbolCount = int64_t(std::size(kFootnoteSymbols));

constexpr uint64_t kLargestWithWords = 999'999'999'999;
constexpr const char16_t *kCardinals[] = {u"zero", u"one", u"two",   u"three", u"four",
                                          u"five", u"six", u"seven", u"eight", u"nine"};
constexpr const char16_t *kOrdinals[] = {u"zeroth", u"first",   u"second", u"third",  u"fourth",
                                         u"fifth",  u"sixth",   u"seventh", u"eighth", u"ninth"};
constexpr const char16_t *kTeens[] = {u"eleven",  u"twelve",    u"thirteen", u"fourteen", u"fifteen",
                                      u"sixteen", u"seventeen", u"eighteen", u"nineteen"};
constexpr const char16_t *kTens[] = {u"ten",   u"twenty", u"thirty",  u"forty", u"fifty",
                                     u"sixty", u"seventy", u"eighty", u"ninety"};
constexpr const char16_t *kScales[] = {nullptr, u"thousand", u"million", u"billion"};

// The letters of one place: one, five, ten.
void AppendRomanDigit(QString &text, unsigned digit, const char16_t *letters, bool overlined)
{
    const auto put = [&](char16_t letter) {
        text += letter;
        if (overlined)
            text += kOverline;
    };
    if (digit == 9) {
        put(letters[0]);
        put(letters[2]);
    } else if (digit == 4) {
        put(letters[0]);
        put(letters[1]);
    } else {
        if (digit >= 5)
            put(letters[1]);
        for (unsigned i = digit % 5; i > 0; --i)
            put(letters[0]);
    }
}

// Words of a number, written from the highest group down, that remembers its
// last word for the ordinal.
class NumberWords
{
public:
    explicit NumberWords(QString &text) : m_text(text), m_start(text.size()) {}

    void addGroup(unsigned group)
    {
        const unsigned hundreds = group / 100;
        const unsigned rest = group % 100;
        if (hundreds != 0) {
            add(kCardinals[hundreds]);
            add(u"hundred");
        }
        if (rest >= 11 && rest <= 19) {
            add(kTeens[rest - 11]);
            m_lastIsTwelve = rest == 12;
            return;
        }
        if (rest >= 10)
            add(kTens[rest / 10 - 1]);
        if (rest % 10 != 0) {
            add(kCardinals[rest % 10], rest >= 10 ? u'-' : u' ');
            m_lastOnes = int(rest % 10);
        }
    }

    void addScale(int index) { add(kScales[index]); }

    void makeOrdinal()
    {
        if (m_lastOnes >= 0) {
            m_text.truncate(m_lastWord);
            m_text += QStringView(kOrdinals[m_lastOnes]);
        } else if (m_lastIsTwelve) {
            m_text.truncate(m_lastWord);
            m_text += u"twelfth";
        } else {
            if (m_text.endsWith(u'y')) {
                m_text.chop(1);
                m_text += u"ie";
            }
            m_text += u"th";
        }
    }

private:
    void add(const char16_t *word, char16_t joint = u' ')
    {
        if (m_text.size() > m_start)
            m_text += joint;
        m_lastWord = m_text.size();
        m_lastOnes = -1;
        m_lastIsTwelve = false;
        m_text += QStringView(word);
    }

    QString &m_text;
    const qsizetype m_start;
    qsizetype m_lastWord = 0;
    int m_lastOnes = -1;  // the digit when the last word is a ones word
    bool m_lastIsTwelve = false;
};

}  // namespace

void AppendRomanNumeral(QString &text, uint64_t value, bool upperCase)
{
    if (value == 0 || value > kLargestRoman) {
        text += value == 0 ? u'0' : u'!';
        return;
    }
    // One, five and ten of the units, tens and hundreds, and the thousands' one.
    const char16_t *letters = upperCase ? u"IVXLCDM" : u"ivxlcdm";
    const bool overlines = value >= kFirstOverlinedRoman;
    unsigned digits[7];
    for (unsigned &digit : digits) {
        digit = unsigned(value % 10);
        value /= 10;
    }
    for (int place = 6; place >= 0; --place) {
        if (digits[place] == 0)
            continue;
        // With overlines the places from the thousands up start the letters again.
        const bool overlined = overlines && place >= 3;
        AppendRomanDigit(text, digits[place], letters + 2 * (overlined ? place - 3 : place), overlined);
    }
}

void AppendLetters(QString &text, uint64_t value, bool upperCase)
{
    if (value == 0) {
        text += u'0';
        return;
    }
    const char16_t first = upperCase ? u'A' : u'a';
    char16_t buffer[14];  // 26 + 26^2 + ... + 26^14 exceeds 2^64
    char16_t *const end = std::end(buffer);
    char16_t *begin = end;
    while (value != 0) {
        --value;
        *--begin = char16_t(first + value % 26);
        value /= 26;
    }
    text.append(QStringView(begin, end));
}

void AppendFootnoteSymbols(QString &text, int64_t value)
{
    if (value <= 0 || value > kLargestFootnote) {
        text += value <= 0 ? u'0' : u'!';
        return;
    }
    const QChar symbol = kFootnoteSymbols[(value - 1) % kFootnoteSymbolCount];
    text.append(QString((value - 1) / kFootnoteSymbolCount + 1, symbol));
}

void AppendOrdinalSuffix(QString &text, uint64_t value)
{
    const uint64_t lastTwo = value % 100;
    if (lastTwo >= 11 && lastTwo <= 19) {
        text += u"th";
        return;
    }
    switch (value % 10) {
    case 1: text += u"st"; break;
    case 2: text += u"nd"; break;
    case 3: text += u"rd"; break;
    default: text += u"th"; break;
    }
}

void FormatTextNumber(QString &text, uint64_t value, bool ordinal, bool capitalise)
{
    const qsizetype start = text.size();
    if (value > kLargestWithWords) {
        text += u'!';
        return;
    }
    if (value == 0) {
        text += QStringView(ordinal ? kOrdinals[0] : kCardinals[0]);
    } else {
        unsigned groups[std::size(kScales)];
        for (unsigned &group : groups) {
            group = unsigned(value % 1000);
            value /= 1000;
        }
        NumberWords words(text);
        for (int index = int(std::size(groups)) - 1; index >= 0; --index) {
            if (groups[index] == 0)
                continue;
            words.addGroup(groups[index]);
            if (index > 0)
                words.addScale(index);
        }
        if (ordinal)
            words.makeOrdinal();
    }
    if (capitalise)
        text[start] = QChar(UpperCaseChar(text.at(start).unicode()));
}
