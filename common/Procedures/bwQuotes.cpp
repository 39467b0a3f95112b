#include "bwQuotes.h"

#include "bwCharacters.h"
#include "bwLog.h"

#include <QStringList>

#include <exception>

namespace {

// Replaces the default when the mark holds a punctuation character.
void TakeFirstPunctuation(const QString &mark, char16_t &quote)
{
    for (const QChar character : mark) {
        if (TypeOfChar(character.unicode()) == kCharPunctuation) {
            quote = character.unicode();
            return;
        }
    }
}

void TakeQuoteMarks(const QLocale &locale, QLocale::QuotationStyle style, char16_t &left,
                    char16_t &right)
{
    // A noncharacter stands for the quoted text, so that the marks around it can be told apart.
    const QChar placeholder(0xFFFF);
    const QString quoted = locale.quoteString(QString(placeholder), style);
    const qsizetype at = quoted.indexOf(placeholder);
    if (at < 0)
        return;
    TakeFirstPunctuation(quoted.left(at), left);
    TakeFirstPunctuation(quoted.mid(at + 1), right);
}

bool OpensQuote(char16_t character, char16_t previous, char16_t next)
{
    switch (previous) {
    case 0x0022: case 0x0027: case 0x0028: case 0x003C: case 0x003D:
    case 0x005B: case 0x007B: case 0x00AB: case 0x2018: case 0x201C:
        return true;
    case u' ':
        // An apostrophe before a digit closes: a shortened year ("the '90s").
        return !(character == u'\'' && next >= u'0' && next <= u'9');
    default:
        return TypeOfChar(previous) == kCharSpace;
    }
}

} // namespace

QuoteCharacters QuoteCharactersForLocale(const QLocale &locale)
{
    QuoteCharacters quotes;
    // Its straight marks would undo every substitution.
    if (locale.language() == QLocale::C)
        return quotes;
    TakeQuoteMarks(locale, QLocale::StandardQuotation, quotes.leftDouble, quotes.rightDouble);
    TakeQuoteMarks(locale, QLocale::AlternateQuotation, quotes.leftSingle, quotes.rightSingle);
    return quotes;
}

const QuoteCharacters &UserQuoteCharacters()
{
    static const QuoteCharacters quotes = [] {
        try {
            return QuoteCharactersForLocale(QLocale(QLocale::system().uiLanguages().value(0)));
        } catch (...) {
            LogException(std::current_exception(), QStringLiteral("userQuotesArrayForLanguage failed"));
            return QuoteCharacters();
        }
    }();
    return quotes;
}

char16_t quoteForCurrentChar(char16_t character, char16_t previous, char16_t next)
{
    if (character != u'"' && character != u'\'')
        return character;
    const QuoteCharacters &quotes = UserQuoteCharacters();
    const bool opening = OpensQuote(character, previous, next);
    if (character == u'"')
        return opening ? quotes.leftDouble : quotes.rightDouble;
    return opening ? quotes.leftSingle : quotes.rightSingle;
}

QString stringBySubstitutingQuotes(const QString &self, char16_t previous)
{
    QString result = self;
    for (qsizetype i = 0; i < self.size(); ++i) {
        const char16_t unit = self.at(i).unicode();
        if (unit != u'"' && unit != u'\'')
            continue;
        const char16_t before = i == 0 ? previous : self.at(i - 1).unicode();
        const char16_t after = i + 1 < self.size() ? self.at(i + 1).unicode() : 0;
        result[i] = QChar(quoteForCurrentChar(unit, before, after));
    }
    return result;
}
