/*
 * Marks rejected words block by block, as QSyntaxHighlighter hands over changed text. The language
 * is settled once, in the constructor.
 */
#include "Views/NBSpellingHighlighter.h"

#include "SpellService.h"

#include <QTextCharFormat>

// When the user has no preferred language, value(0) yields an empty string, which highlightBlock
// takes as nothing to check.
NBSpellingHighlighter::NBSpellingHighlighter(QTextDocument *document, const QString &language)
    : QSyntaxHighlighter(document),
      m_language(language.isEmpty() ? platform::SpellService::system().preferredLanguages().value(0) : language)
{
}

void NBSpellingHighlighter::highlightBlock(const QString &text)
{
    if (m_language.isEmpty())
        return;
    QTextCharFormat misspelt;
    misspelt.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    misspelt.setUnderlineColor(Qt::red);
    qsizetype start = 0;
    qsizetype length = 0;
    // Each search resumes just behind the last word found: one at 4 of length 3 makes the next
    // start at 7.
    for (qsizetype from = 0;
         platform::SpellService::system().findMisspelling(text, from, m_language, &start, &length);
         from = start + length) {
        setFormat(int(start), int(length), misspelt);
        // A match without length would not carry the search past itself, so the loop ends here.
        if (length <= 0)
            break;
    }
}
