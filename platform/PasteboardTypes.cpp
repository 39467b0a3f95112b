/*
 * Answers which pasteboard types a piece of MIME data offers and gives their contents, and writes
 * links in the matching form. URI lists and link flavours serve more than one type, so the queries
 * look into the contents instead of testing the format alone. The offer test and the string query
 * use each other: a link title is offered when its string is not empty, and file names are given
 * only when they are offered.
 */
#include "PasteboardTypes.h"

#include <QMimeData>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>

namespace platform {

namespace {

bool IsLocalFile(const QUrl &url)
{
    return url.isLocalFile();
}

QList<QUrl> Urls(const QMimeData &data)
{
    return data.hasFormat(QLatin1String(kPasteboardTypeFileNames)) ? data.urls() : QList<QUrl>();
}

// Browsers write their link flavours in UTF-16, other programs in UTF-8.
QString DecodeText(const QByteArray &bytes)
{
    const bool bom16 = bytes.startsWith("\xff\xfe") || bytes.startsWith("\xfe\xff");
    // With no byte-order mark, an even length and a zero second byte after a nonzero first one
    // mean little-endian UTF-16: "ht" written as 68 00 74 00 passes, while 68 74 is read as UTF-8.
    const bool wide = bytes.size() >= 2 && bytes.size() % 2 == 0 && bytes[1] == '\0' && bytes[0] != '\0';
    if (bom16 || wide) {
        // The first decoder takes the byte order from the mark; without a mark the order has to be
        // named.
        QStringDecoder decoder(bom16 ? QStringDecoder::Utf16 : QStringDecoder::Utf16LE);
        return decoder.decode(bytes);
    }
    return QString::fromUtf8(bytes);
}

// The lines of the link flavour: the URL and, when given, its title.
QStringList LinkLines(const QMimeData &data)
{
    if (!data.hasFormat(QLatin1String(kPasteboardTypeUrl)))
        return {};
    return DecodeText(data.data(QLatin1String(kPasteboardTypeUrl))).split(u'\n');
}

QString FirstLinkUrl(const QMimeData &data)
{
    const QStringList lines = LinkLines(data);
    if (!lines.isEmpty() && !lines.first().trimmed().isEmpty())
        return lines.first().trimmed();
    // Reached when the link flavour is missing or its first line is blank. A list of local files
    // alone yields nothing here, which keeps it from being offered as a link.
    for (const QUrl &url : Urls(data)) {
        if (!IsLocalFile(url))
            return url.toString(QUrl::FullyEncoded);
    }
    return {};
}

} // namespace

bool PasteboardOffersType(const QMimeData &data, const QString &type)
{
    if (type == QLatin1String(kPasteboardTypeFileNames)) {
        const QList<QUrl> urls = Urls(data);
        // The test of all elements holds for an empty list, hence the separate check. One remote
        // URL among local files is enough to refuse the file-name type.
        return !urls.isEmpty() && std::all_of(urls.begin(), urls.end(), IsLocalFile);
    }
    if (type == QLatin1String(kPasteboardTypeUrl))
        return !FirstLinkUrl(data).isEmpty();
    // The string query answers this type without asking back here, so the two don't call each
    // other in a circle.
    if (type == QLatin1String(kPasteboardTypeUrlName))
        return !PasteboardString(data, type).isEmpty();
    return data.hasFormat(type);
}

QString PasteboardString(const QMimeData &data, const QString &type)
{
    if (type == QLatin1String(kPasteboardTypeString))
        return data.hasFormat(type) ? data.text() : QString();
    if (type == QLatin1String(kPasteboardTypeUrl))
        return FirstLinkUrl(data);
    if (type == QLatin1String(kPasteboardTypeUrlName)) {
        // A title type that is present settles the answer even when it is blank; the link's second
        // line is then not looked at.
        if (data.hasFormat(type))
            return DecodeText(data.data(type)).trimmed();
        const QStringList lines = LinkLines(data);
        return lines.size() > 1 ? lines.at(1).trimmed() : QString();
    }
    if (type == QLatin1String(kPasteboardTypeFileNames))
        return PasteboardFileNames(data).join(u'\n');
    if (!data.hasFormat(type))
        return {};
    return DecodeText(data.data(type));
}

QStringList PasteboardFileNames(const QMimeData &data)
{
    if (!PasteboardOffersType(data, QLatin1String(kPasteboardTypeFileNames)))
        return {};
    QStringList paths;
    for (const QUrl &url : Urls(data))
        paths.append(url.toLocalFile());
    return paths;
}

void PasteboardSetLink(QMimeData &data, const QString &url, const QString &title)
{
    // A file link's URL object is made from the path it names, so that odd
    // spellings ("file:/x", "file:///x") all give one file URL.
    const QUrl object = url.startsWith(QLatin1String("file:/")) ? QUrl::fromLocalFile(QUrl(url).toLocalFile())
                                                                : QUrl(url);
    if (object.isValid() && !object.isEmpty())
        data.setUrls({object});
    // Written even when the URL object above was not valid, and with the URL as the caller spelt
    // it. The line break is what LinkLines splits at to get the title back.
    data.setData(QLatin1String(kPasteboardTypeUrl), (title.isEmpty() ? url : url + u'\n' + title).toUtf8());
}

} // namespace platform
