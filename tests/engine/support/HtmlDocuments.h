#pragma once

#include "document/LumaretDoc.h"

#include <QImage>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QString>

#include <functional>
#include <string_view>

// Documents and pages of the HTML writer's tests.

// Gives the body's characters from an offset to the next run the document's
// first characters, changed.
void FormatCharactersAt(LumaretDoc *document, int32_t offset, const std::function<void(CharProperties &)> &change);

// Gives the paragraph at an offset of the body its paragraph properties, changed.
void FormatParagraphAt(LumaretDoc *document, int32_t offset, const std::function<void(ParaProperties &)> &change);

// The offset in the body of the first unit of text; fails the test when the
// body lacks it.
int32_t BodyOffset(const LumaretDoc *document, std::u16string_view text);

// A picture entry of a w x h opaque image; answers its index.
uint32_t AddTestPicture(LumaretDoc *document, int w, int h);

// The body and classes of the document on a host's page, as document 1.
struct HostedPage
{
    QString body;
    QString css;
};
HostedPage HostedHtml(LumaretDoc *document, int32_t documentNumber = 1);

// The character format of the first fragment of the rich text that holds
// the words, and the first block that does; the test fails without one.
QTextCharFormat FragmentFormat(const QTextDocument &text, const QString &words);
QTextBlock BlockWithText(const QTextDocument &text, const QString &words);

// A document with every kind of thing the writer writes: character and
// paragraph formatting, a bulleted list with a numbered second level, a
// bordered table with a title row and a coloured cell, a link, a bookmark and
// a link to it, a check box, a divider and a picture.
LumaretDocPtr RichTestDocument(bool withPicture);
