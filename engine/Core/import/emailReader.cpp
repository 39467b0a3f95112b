/*
 * Turns the bytes of a saved message into header lines, a body and pictures by scanning text in
 * which a line feed is the one line ending. ReadEmailMessage decodes the message, collects the
 * header lines, then branches on the content type. A multipart message is split recursively into a
 * PartList, from which the HTML, plain text and pictures are drawn; a single body goes straight to
 * _ExtractContent or _ExtractImage. A part is treated as a small message with its own header, so
 * the same helpers serve both. Offsets in a HeaderBlockOf result are one higher than in its source
 * text.
 */
#include "import/emailReader.h"

#include "bwBase64.h"
#include "bwCharacters.h"
#include "bwHtmlNesting.h"
#include "bwTextEncoding.h"

#include <QTextCursor>
#include <QTextDocument>

#include <array>

namespace {

// How AddHeaderLine treats a field: a date is copied as it stands, addresses are unquoted and
// decoded line by line, and a subject is joined across its folded lines before it is decoded.
enum class HeaderKind { kAddress, kDate, kSubject };

struct HeaderField {
    const char *name;
    HeaderKind kind;
};
// The order here is the order of the lines in the header block, whatever order the message has
// them in. The space after the colon is part of the match.
constexpr HeaderField kHeaderFields[] = {
    {"from: ", HeaderKind::kAddress}, {"subject: ", HeaderKind::kSubject}, {"date: ", HeaderKind::kDate},
    {"to: ", HeaderKind::kAddress},   {"cc: ", HeaderKind::kAddress},      {"bcc: ", HeaderKind::kAddress},
};

// The part list: the parts of a message sorted by media type. Image entries
// collect every part of their type; the others keep the first.
struct PartEntry {
    const char *type;
    bool image;
    // Whole parts, headers included, because the transfer encoding and charset are read from them
    // again when the body is decoded.
    QStringList stuff;
};
// Row numbers in the table of NewPartList; they must change together with its first two rows.
enum PartIndex { kPartHtml = 0, kPartPlain = 1 };
using PartList = std::array<PartEntry, 11>;
// Builds an empty table for one message. The order of the image rows matters as well, since
// PicturesOf walks them from the back.
PartList NewPartList()
{
    return {{{"text/html", false, {}},
             {"text/plain", false, {}},
             {"multipart/related", false, {}},
             {"multipart/alternative", false, {}},
             {"multipart/mixed", false, {}},
             {"application/pdf", true, {}},
             {"image/jpg", true, {}},
             {"image/jpeg", true, {}},
             {"image/png", true, {}},
             {"image/tiff", true, {}},
             {"application/octet-stream", true, {}}}};
}

// The end of a header, and of Base64 data. It is found only after ReadEmailMessage has turned the
// other line endings into line feeds.
const QString kEmptyLine = QStringLiteral("\n\n");

bool EqualsIgnoringCase(const QString &text, const char *literal)
{
    return text.compare(QLatin1String(literal), Qt::CaseInsensitive) == 0;
}

// The header lines of a text: everything before its first empty line, with a
// line feed in front so that the first line is found like the others.
QString HeaderBlockOf(const QString &text)
{
    // The cut at end + 1 keeps the line feed that closes the last header line, because the
    // searches reject a value with nothing after it: "From: a\n\nHi" gives "\nFrom: a\n".
    const qsizetype end = text.indexOf(kEmptyLine);
    return u'\n' + (end < 0 ? text : text.left(end + 1));
}

// Removes the outermost pair of each kind of quote, wherever it stands in the text: "Ann" <a@b>
// becomes Ann <a@b>. A lone quote, such as an apostrophe, stays.
QString _StripQuotes(QString text)
{
    for (const char16_t quote : {u'"', u'\''}) {
        const qsizetype first = text.indexOf(quote);
        const qsizetype last = text.lastIndexOf(quote);
        if (first >= 0 && last > first) {
            // The later quote goes first, so that the index of the earlier one still holds.
            text.remove(last, 1);
            text.remove(first, 1);
        }
    }
    return text;
}

// The value after a keyword in the text ("content-type:"), up to the
// delimiter or the line end, quotes stripped. The keyword counts at the
// start of a line or, unless lineStartOnly, after ";", a space or a tab.
std::optional<QString> _KeywordValue(const QString &text, const QString &keyword, char16_t delimiter,
                                     qsizetype start, qsizetype *after, bool lineStartOnly)
{
    if (start >= text.size())
        return std::nullopt;
    qsizetype at = start;
    while (true) {
        at = text.indexOf(keyword, at, Qt::CaseInsensitive);
        if (at < 0)
            return std::nullopt;
        // A keyword at the very start of the text counts as being at a line start. A hit inside a
        // longer word is passed over, so "name=" is not found in "filename=".
        const char16_t before = at == 0 ? u'\n' : text.at(at - 1).unicode();
        if (before == u'\n' || (!lineStartOnly && (before == u';' || before == u' ' || before == u'\t')))
            break;
        at += keyword.size();
    }
    qsizetype valueStart = at + keyword.size();
    while (valueStart < text.size() && (text.at(valueStart) == u' ' || text.at(valueStart) == u'\t'))
        ++valueStart;
    // An empty value ends the search with none; it is not looked for on the next line.
    if (valueStart >= text.size() || text.at(valueStart) == u'\n')
        return std::nullopt;
    qsizetype end = valueStart;
    while (end < text.size() && text.at(end) != delimiter && text.at(end) != u'\n')
        ++end;
    // The value must be closed by the delimiter or a line feed; one that runs into the end of the
    // text counts as cut off.
    if (end >= text.size() || end == valueStart)
        return std::nullopt;
    // The position just past the delimiter, where a search for the parameters goes on. In
    // "\ncontent-type: text/html; charset=x\n" with ";" it is the space before "charset".
    if (after)
        *after = end + 1;
    return _StripQuotes(text.mid(valueStart, end - valueStart));
}

// A header value of the part or message (searched in its header lines only).
std::optional<QString> HeaderValue(const QString &text, const char *keyword, char16_t delimiter,
                                   bool lineStartOnly = false)
{
    return _KeywordValue(HeaderBlockOf(text), QLatin1String(keyword), delimiter, 0, nullptr, lineStartOnly);
}

int _ConvertHexByte(char16_t high, char16_t low)
{
    const auto digit = [](char16_t unit) {
        if (unit >= u'0' && unit <= u'9')
            return unit - u'0';
        if (unit >= u'a' && unit <= u'f')
            return unit - u'a' + 10;
        // For capital letters: 'A' is 65, which gives 10. So "E9" becomes 14 * 16 + 9 = 233.
        return int(unit) - 55;
    };
    return (digit(high) * 16 + digit(low)) & 0xFF;
}

// "=XX" escapes of quoted-printable and Q-encoded text as bytes; an "=" too
// close to the end for its two digits stays as it is. Stops at a zero byte.
QByteArray UnescapeHexBytes(const QString &text, bool underscoreIsSpace)
{
    // Callers pass ASCII text only, since each remaining character is narrowed to one byte below.
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t unit = text.at(i).unicode();
        if (unit == u'=' && i + 2 < text.size()) {
            const int byte = _ConvertHexByte(text.at(i + 1).unicode(), text.at(i + 2).unicode());
            // Skips the two digits; the loop itself steps over the "=".
            i += 2;
            if (byte == 0)
                break;
            bytes.append(char(byte));
            continue;
        }
        if (unit == u'_' && underscoreIsSpace)
            unit = u' ';
        bytes.append(char(unit));
    }
    return bytes;
}

bool IsAscii(const QString &text)
{
    for (const QChar unit : text) {
        if (unit.unicode() > 0x7F)
            return false;
    }
    return true;
}

// The bytes of Base64 text from start to the next empty line (or the end),
// line breaks and spaces left out; none when they are not Base64.
std::optional<QByteArray> _ExtractBase64Data(const QString &text, qsizetype start)
{
    // Also covers a part whose header is followed by nothing.
    if (start >= text.size())
        return std::nullopt;
    const qsizetype end = text.indexOf(kEmptyLine, start);
    // A length of -1 takes everything to the end of the text.
    QString base64 = text.mid(start, end < 0 ? -1 : end - start);
    base64.removeIf([](QChar unit) { return unit == u'\n' || unit == u' ' || unit == u'\t'; });
    if (!IsBase64Text(base64))
        return std::nullopt;
    return NewDataFromBase64String(base64);
}

// Falls back to guessing the encoding when the bytes do not fit the stated one, and to an empty
// string when that fails too.
QString TextInEncoding(const QByteArray &bytes, TextEncoding encoding)
{
    if (std::optional<QString> text = DecodeText(bytes, encoding))
        return *text;
    return initWithDataInUnknownFormat(bytes).value_or(QString());
}

// The decoded body of a part (or of a message of one part); none when it has
// no body or the body is empty. encoding receives the charset's encoding.
std::optional<QString> _ExtractContent(const QString &part, TextEncoding *encoding = nullptr)
{
    const std::optional<QString> transfer = HeaderValue(part, "content-transfer-encoding:", u'\n');
    const QString header = HeaderBlockOf(part);
    qsizetype afterType = 0;
    std::optional<QString> charset;
    // The charset is looked for only behind the content type's value, so an earlier header line
    // cannot supply it. The parameter may stand on a folded line, as the space or tab in front of
    // it is accepted.
    if (_KeywordValue(header, QStringLiteral("content-type:"), u';', 0, &afterType, false))
        charset = _KeywordValue(header, QStringLiteral("charset="), u';', afterType, nullptr, false);
    const qsizetype headerEnd = part.indexOf(kEmptyLine);
    if (headerEnd < 0)
        return std::nullopt;
    QString body = part.mid(headerEnd + kEmptyLine.size());
    TextEncoding textEncoding = charset ? identifyStringEncoding(*charset) : TextEncoding::Unknown;
    // A missing or unrecognised charset is read as UTF-8. The result matters only for the two
    // transfer encodings below; any other body keeps the text as the whole message was decoded.
    if (textEncoding == TextEncoding::Unknown)
        textEncoding = TextEncoding::UTF8;

    if (transfer && EqualsIgnoringCase(*transfer, "quoted-printable")) {
        // Soft line breaks go before the escapes are decoded, or their "=" would take the line
        // feed and the next character for digits.
        body.remove(QStringLiteral("=\n"));
        // A body with characters beyond ASCII is left alone, since narrowing them to bytes would
        // destroy them; one under three characters cannot hold an escape.
        if (IsAscii(body) && body.size() >= 3)
            body = TextInEncoding(UnescapeHexBytes(body, false), textEncoding);
    } else if (transfer && EqualsIgnoringCase(*transfer, "base64")) {
        const std::optional<QByteArray> bytes = _ExtractBase64Data(body, 0);
        if (!bytes)
            return std::nullopt;
        body = TextInEncoding(*bytes, textEncoding);
    }
    if (encoding)
        *encoding = textEncoding;
    // Leading space is dropped so that MultipartBody can recognise HTML by how the body starts,
    // and so that a blank body counts as none.
    qsizetype leading = 0;
    while (leading < body.size() && TypeOfChar(body.at(leading).unicode()) == kCharSpace)
        ++leading;
    body.remove(0, leading);
    if (body.isEmpty())
        return std::nullopt;
    return body;
}

// Finds the boundary from start on, cuts the text at the lines that hold it, and files each part
// in the list by its media type. Nested multiparts are followed at the place where they occur, so
// text in an earlier part wins over text in a later one.
void _ExtractFromMultipartCore(const QString &text, qsizetype start, PartList &list, int depth)
{
    if (depth > kMaxEmailNesting)
        return;
    QString boundary;
    qsizetype searchFrom = -1;
    const QString key = QStringLiteral("boundary=");
    const qsizetype at = text.indexOf(key, start, Qt::CaseInsensitive);
    if (at >= 0) {
        const qsizetype open = at + key.size();
        const bool quoted = open < text.size() && text.at(open) == u'"';
        // A quoted boundary ends at its closing quote, an unquoted one at the line end. A quote
        // that is never closed leaves the text unsplit.
        qsizetype close = text.indexOf(quoted ? u'"' : u'\n', open + (quoted ? 1 : 0));
        if (close < 0 && quoted)
            return;
        if (close < 0)
            close = text.size();
        boundary = text.mid(open + (quoted ? 1 : 0), close - open - (quoted ? 1 : 0));
        // The search for parts starts behind the declaration, so that the boundary is not found in
        // its own header line.
        searchFrom = close;
    }
    // An empty boundary would match at every position.
    if (boundary.isEmpty())
        return;

    QStringList parts;
    // Stays -1 until the first boundary line has passed, so the text in front of it is not taken
    // as a part.
    qsizetype partStart = -1;
    for (qsizetype found = text.indexOf(boundary, searchFrom); found >= 0;
         found = text.indexOf(boundary, searchFrom)) {
        // A part ends where the boundary's line begins, which leaves out the dashes before it. In
        // "--b\nX\n--b--\n" the first hit sets partStart to 4, the second has its line start at 6,
        // and the part is "X\n".
        const qsizetype lineStart = text.lastIndexOf(u'\n', found) + 1;
        if (partStart >= 0 && lineStart > partStart)
            parts.append(text.mid(partStart, lineStart - partStart));
        const qsizetype lineEnd = text.indexOf(u'\n', found + boundary.size());
        // Nothing can follow a boundary on an unfinished last line. The part before it has already
        // been added.
        if (lineEnd < 0)
            break;
        partStart = lineEnd + 1;
        searchFrom = partStart;
    }

    for (const QString &part : std::as_const(parts)) {
        const std::optional<QString> type = HeaderValue(part, "content-type:", u';');
        if (!type)
            continue;
        PartEntry *entry = nullptr;
        for (PartEntry &candidate : list) {
            if (EqualsIgnoringCase(*type, candidate.type)) {
                entry = &candidate;
                break;
            }
        }
        // Types without a row are passed over, and a multipart of another kind is not searched for
        // inner parts.
        if (!entry)
            continue;
        if (entry->image) {
            entry->stuff.append(part);
        } else if (type->startsWith(QLatin1String("multipart/"), Qt::CaseInsensitive)) {
            if (entry->stuff.isEmpty())
                entry->stuff.append(part);
            // The inner part declares its own boundary in its header, so the search starts at 0.
            // The depth limit bounds the recursion.
            _ExtractFromMultipartCore(part, 0, list, depth + 1);
        } else {
            // Text sent as an attachment is a file and not the message's body, so it must not take
            // the single place of its type.
            const std::optional<QString> disposition = HeaderValue(part, "content-disposition:", u';');
            if ((!disposition || !EqualsIgnoringCase(*disposition, "attachment")) && entry->stuff.isEmpty())
                entry->stuff.append(part);
        }
    }
}

// The picture of one base64 part of an image type; none when it has none. A
// part of octet-stream counts only with a file name.
std::optional<QByteArray> _ExtractImage(const QString &part, const QString &type)
{
    const QString header = HeaderBlockOf(part);
    qsizetype afterTransfer = 0;
    const std::optional<QString> transfer =
        _KeywordValue(header, QStringLiteral("content-transfer-encoding:"), u'\n', 0, &afterTransfer, false);
    if (!transfer || !EqualsIgnoringCase(*transfer, "base64"))
        return std::nullopt;
    if (type == QLatin1String("application/octet-stream")) {
        qsizetype afterType = 0;
        // The name is looked for behind the content type's value, so it has to be a parameter
        // there or come later in the header.
        if (!_KeywordValue(header, QStringLiteral("content-type:"), u';', 0, &afterType, false) ||
            !_KeywordValue(header, QStringLiteral("name="), u'\n', afterType, nullptr, false))
            return std::nullopt;
    }
    const qsizetype bodyStart = part.indexOf(kEmptyLine);
    if (bodyStart < 0)
        return std::nullopt;
    std::optional<QByteArray> bytes = _ExtractBase64Data(part, bodyStart + kEmptyLine.size());
    if (!bytes || bytes->isEmpty())
        return std::nullopt;
    return bytes;
}

// The pictures of the image entries: the last entry's first.
std::vector<QByteArray> PicturesOf(const PartList &list)
{
    std::vector<QByteArray> pictures;
    for (auto entry = list.rbegin(); entry != list.rend(); ++entry) {
        if (!entry->image)
            continue;
        for (const QString &part : entry->stuff) {
            if (std::optional<QByteArray> picture = _ExtractImage(part, QLatin1String(entry->type)))
                pictures.push_back(std::move(*picture));
        }
    }
    return pictures;
}

// The rich text of an HTML body; none when it holds no text, or nests so
// deep that reading it could exhaust the stack.
std::unique_ptr<QTextDocument> RichTextOf(const QString &html)
{
    // The depth is checked before setHtml, because the parsing itself is what a deeply nested text
    // would endanger.
    if (HtmlNestsDeeperThan(html.toUtf8(), kMaxPastedHtmlDepth))
        return nullptr;
    auto document = std::make_unique<QTextDocument>();
    document->setHtml(html);
    return document->isEmpty() ? nullptr : std::move(document);
}

// What a message's text comes to before it is tidied: rich text, plain text,
// or nothing.
struct BodyResult
{
    std::unique_ptr<QTextDocument> rich;
    std::optional<QString> plain;
};

// Leaves the result untouched when the HTML gives no text, so that callers can test it and fall
// back to plain text.
void TakeHtml(BodyResult &result, const QString &html, bool plainEmail)
{
    std::unique_ptr<QTextDocument> rich = RichTextOf(html);
    if (!rich)
        return;
    if (plainEmail)
        result.plain = rich->toPlainText();
    else
        result.rich = std::move(rich);
}

// Pictures are gathered whichever body is chosen. HTML is preferred when it is a whole document or
// there is no plain part; if it yields no text, the plain part is used.
BodyResult MultipartBody(const QString &message, qsizetype paramsStart, bool plainEmail,
                         std::vector<QByteArray> &pictures)
{
    PartList list = NewPartList();
    _ExtractFromMultipartCore(message, paramsStart, list, 0);
    pictures = PicturesOf(list);
    BodyResult result;
    const QStringList &html = list[kPartHtml].stuff;
    const QStringList &plain = list[kPartPlain].stuff;
    if (!html.isEmpty()) {
        if (std::optional<QString> body = _ExtractContent(html.first())) {
            // A mere fragment of HTML gives way to a plain text part when the message has one.
            const bool whole = body->startsWith(QLatin1String("<html>"), Qt::CaseInsensitive) ||
                               body->startsWith(QLatin1String("<!DOCTYPE html"), Qt::CaseInsensitive);
            if (whole || plain.isEmpty()) {
                const qsizetype end = body->lastIndexOf(QLatin1String("</html>"), -1, Qt::CaseInsensitive);
                // Cuts off what follows the document; 7 is the length of "</html>".
                if (end >= 0)
                    body->truncate(end + 7);
                TakeHtml(result, *body, plainEmail);
                if (result.rich || result.plain)
                    return result;
            }
        }
    }
    if (!plain.isEmpty())
        result.plain = _ExtractContent(plain.first());
    return result;
}

void AddHeaderLine(const QString &header, const HeaderField &field, QString &block)
{
    // The line feed in front ties the name to a line start, so "to: " is not found in "Reply-To: "
    // nor "cc: " in "Bcc: ".
    const QString name = u'\n' + QLatin1String(field.name);
    qsizetype at = header.indexOf(name, 0, Qt::CaseInsensitive);
    if (at < 0)
        return;
    ++at;  // the line feed in front is not taken
    qsizetype lineEnd = header.indexOf(u'\n', at);
    if (lineEnd < 0)
        return;
    // The line is copied with its field name, in the spelling the message uses. Only the first
    // field of a name is taken.
    QString line = header.mid(at, lineEnd - at);
    switch (field.kind) {
    case HeaderKind::kDate: block += line + u'\n'; return;
    case HeaderKind::kAddress: {
        while (true) {
            QString piece = _StripQuotes(line);
            _DecodeString(piece);
            block += piece;
            const qsizetype next = lineEnd + 1;
            const qsizetype nextEnd = header.indexOf(u'\n', next);
            // A comma at the end means that the address list goes on in the next line, whose
            // leading space then parts the addresses. A missing, unfinished or empty next line
            // ends the list.
            if (!piece.endsWith(u',') || nextEnd <= next)
                break;
            line = header.mid(next, nextEnd - next);
            lineEnd = nextEnd;
        }
        block += u'\n';
        return;
    }
    case HeaderKind::kSubject: {
        while (lineEnd + 1 < header.size() && header.at(lineEnd + 1) == u' ' && header.size() - (lineEnd + 1) >= 3) {
            // Skips the line feed and the one space of the fold, so that encoded words split over
            // two lines stand side by side when the joined line is decoded.
            const qsizetype next = lineEnd + 2;
            qsizetype nextEnd = header.indexOf(u'\n', next);
            if (nextEnd < 0)
                nextEnd = header.size();
            line += header.mid(next, nextEnd - next);
            lineEnd = nextEnd;
        }
        _DecodeString(line);
        block += line + u'\n';
        return;
    }
    }
}

// The header block in front of rich text, in the font of its first character.
void PutHeaderInFront(QTextDocument &rich, const QString &headerBlock)
{
    QTextCursor cursor(&rich);
    cursor.movePosition(QTextCursor::Start);
    QTextCursor first(cursor);
    // A cursor reports the format of the character before it, so the second cursor has to step
    // over the first character.
    first.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    QTextCharFormat format;
    // Only the font is carried over; a link or colour on the first character does not spread to
    // the header block.
    format.setFont(first.charFormat().font());
    if (!first.charFormat().hasProperty(QTextFormat::FontPointSize))
        format.setFontPointSize(12);
    cursor.insertText(headerBlock, format);
}

} // namespace

// These are defined here, where QTextDocument is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
EmailContent::EmailContent() = default;
EmailContent::~EmailContent() = default;
EmailContent::EmailContent(EmailContent &&) noexcept = default;

// Copies the text between encoded words unchanged and replaces each word by its decoded form. In
// "=?utf-8?Q?a=20b?=" the charset ends at 7, the letter is at 8, the encoded text runs from 10 to
// 14, and copying resumes at 17 after adding "a b".
void _DecodeString(QString &text)
{
    // Built anew rather than replaced in place, so that a line of many words
    // takes time in proportion to its length.
    QString out;
    qsizetype copied = 0;
    qsizetype at = text.indexOf(QLatin1String("=?"));
    while (at >= 0) {
        const qsizetype charsetEnd = text.indexOf(u'?', at + 2);
        if (charsetEnd < 0 || charsetEnd + 3 >= text.size() || text.at(charsetEnd + 2) != u'?')
            break;
        const char16_t letter = text.at(charsetEnd + 1).toUpper().unicode();
        const qsizetype encodedStart = charsetEnd + 3;
        // The search starts behind the second "?", so that "?=" in "?Q?=E9" is not taken for the
        // end of the word.
        const qsizetype encodedEnd = text.indexOf(QLatin1String("?="), encodedStart);
        if (encodedEnd < 0)
            break;
        const TextEncoding encoding = identifyStringEncoding(text.mid(at + 2, charsetEnd - at - 2));
        const QString encoded = text.mid(encodedStart, encodedEnd - encodedStart);
        std::optional<QByteArray> bytes;
        if (letter == u'B' && IsBase64Text(encoded))
            bytes = NewDataFromBase64String(encoded);
        else if (letter == u'Q' && IsAscii(encoded))
            bytes = UnescapeHexBytes(encoded, true);
        out += QStringView(text).mid(copied, at - copied);
        if (bytes && encoding != TextEncoding::Unknown) {
            // Base64 may hold a zero byte; the text ends there, as it does for Q-encoded words.
            const qsizetype zero = bytes->indexOf('\0');
            out += DecodeText(zero < 0 ? *bytes : bytes->left(zero), encoding).value_or(QString());
        }
        copied = encodedEnd + 2;
        // The space between two encoded words belongs to neither.
        if (QStringView(text).mid(copied, 3) == QLatin1String(" =?"))
            ++copied;
        at = text.indexOf(QLatin1String("=?"), copied);
    }
    // No word was completed, so the text stays as it is. Otherwise the rest, including a broken
    // word, is copied unchanged.
    if (copied == 0)
        return;
    out += QStringView(text).mid(copied);
    text = out;
}

std::optional<QString> _CleanUpString(const QString &text)
{
    const auto isBlank = [](QChar unit) { return unit == u' ' || unit == u'\n'; };
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && isBlank(text.at(first)))
        ++first;
    while (last > first && isBlank(text.at(last - 1)))
        --last;
    if (first == last)
        return std::nullopt;
    QString clean = text.mid(first, last - first);
    qsizetype length;
    // One pass is not enough: five line feeds become four, then three, then two. Both replacements
    // shorten the text, so an unchanged length means that nothing was left to replace, and the
    // loop must end.
    do {
        length = clean.size();
        clean.replace(QStringLiteral("\n\n\n"), kEmptyLine);
        // A line that ends in a space loses the empty line after it.
        clean.replace(QStringLiteral(" \n\n"), QStringLiteral("\n"));
    } while (clean.size() != length);
    return clean;
}

// With plainEmail the result is never rich. A body that cannot be read still gives the header
// block, since the message was recognised by its fields.
std::optional<EmailContent> ReadEmailMessage(const QByteArray &bytes, bool plainEmail)
{
    std::optional<QString> read = DecodeText(bytes, TextEncoding::UTF8);
    if (!read)
        read = initWithDataInUnknownFormat(bytes);
    if (!read)
        return std::nullopt;
    QString message = *read;
    // The pairs go first; replacing single carriage returns before them would turn each "\r\n"
    // into an empty line and end the header too early.
    message.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');

    const QString header = HeaderBlockOf(message);
    QString headerBlock;
    for (const HeaderField &field : kHeaderFields)
        AddHeaderLine(header, field, headerBlock);
    if (headerBlock.isEmpty())
        return std::nullopt;
    // Puts an empty line between the header block and the body.
    headerBlock += u'\n';

    EmailContent content;
    BodyResult result;
    bool plainBody = false;
    qsizetype afterType = 0;
    const std::optional<QString> type =
        _KeywordValue(header, QStringLiteral("content-type:"), u';', 0, &afterType, true);
    if (!type) {
        plainBody = true;
    } else if (*type == QLatin1String("text/html")) {
        if (const std::optional<QString> html = _ExtractContent(message))
            TakeHtml(result, *html, plainEmail);
        // HTML without usable text is shown as its source instead.
        plainBody = !result.rich && !result.plain;
    } else if (type->startsWith(QLatin1String("multipart/"), Qt::CaseInsensitive)) {
        // The header block was read with a line feed in front.
        result = MultipartBody(message, std::max<qsizetype>(afterType - 1, 0), plainEmail, content.pictures);
    } else if (*type == QLatin1String("image/jpg") || *type == QLatin1String("image/jpeg") ||
               *type == QLatin1String("image/png") || *type == QLatin1String("image/tiff") ||
               *type == QLatin1String("application/octet-stream")) {
        if (std::optional<QByteArray> picture = _ExtractImage(message, *type))
            content.pictures.push_back(std::move(*picture));
    }

    if (!plainBody) {
        if (result.rich) {
            PutHeaderInFront(*result.rich, headerBlock);
            content.rich = std::move(result.rich);
            return content;
        }
        // Chooses the plain text: the body found, else the message's own body when there are no
        // pictures. With pictures alone the text stays empty, so that their encoded data does not
        // appear in the note.
        std::optional<QString> tidy;
        if (result.plain)
            tidy = _CleanUpString(*result.plain);
        else if (content.pictures.empty())
            tidy = _CleanUpString(_ExtractContent(message).value_or(QString()));
        else
            tidy = QString();
        if (tidy) {
            content.plain = headerBlock + *tidy;
            return content;
        }
    }
    // Reached without a content type, when HTML gave no text, or when tidying left nothing. An
    // absent or blank body leaves the header block alone.
    content.plain = headerBlock + _CleanUpString(_ExtractContent(message).value_or(QString())).value_or(QString());
    return content;
}
