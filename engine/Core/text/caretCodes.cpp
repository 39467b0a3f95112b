#include "text/caretCodes.h"

#include <iterator>

namespace {

struct CaretCode
{
    char16_t letter;
    char16_t character;
    bool control;  // turned only as the whole string
};

constexpr CaretCode kCodes[] = {
    {u'p', 0x000A, false}, {u't', 0x0009, false}, {u'l', 0x2028, false}, {u'm', 0x000B, false},
    {u'n', 0x000C, false}, {u'-', 0x00AD, false}, {u'^', u'^', false},   {u'g', 0x0001, true},
    {u'c', 0x0002, true},  {u'd', 0x0003, true},  {u'>', 0x0004, true},  {u'v', 0x0005, true},
};

const CaretCode *CodeFor(char16_t unit, bool byLetter)
{
    for (const CaretCode &code : kCodes) {
        if ((byLetter ? code.letter : code.character) == unit)
            return &code;
    }
    return nullptr;
}

}  // namespace

void SubstituteCodes(QString *string)
{
    QString result;
    result.reserve(string->size());
    for (const QChar unit : std::as_const(*string)) {
        if (const CaretCode *code = CodeFor(unit.unicode(), false)) {
            result += u'^';
            result += QChar(code->letter);
        } else {
            result += unit;
        }
    }
    *string = result;
}

void TranslateCodes(QString *string, bool single)
{
    if (string->size() < 2)
        return;
    QString result;
    result.reserve(string->size());
    for (qsizetype i = 0; i < string->size(); ++i) {
        const QChar unit = string->at(i);
        const CaretCode *code = (unit == u'^' && i + 1 < string->size())
                                    ? CodeFor(string->at(i + 1).unicode(), true)
                                    : nullptr;
        if (!code) {
            result += unit;
            continue;
        }
        ++i;
        if (!code->control || (single && string->size() == 2))
            result += QChar(code->character);
    }
    *string = result;
}
