#pragma once

#include <QString>
#include <QSyntaxHighlighter>

class QTextDocument;

// Underlines, as the user types, the words of a plain text that the
// language's dictionary rejects; nothing without a dictionary.
class NBSpellingHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    // The language is a dictionary tag; empty: the first of the user's
    // languages that has a dictionary.
    explicit NBSpellingHighlighter(QTextDocument *document, const QString &language = QString());

protected:
    void highlightBlock(const QString &text) override;

private:
    QString m_language;
};
