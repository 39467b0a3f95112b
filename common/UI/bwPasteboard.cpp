#include "bwPasteboard.h"

#include "BWKernel.h"
#include "PasteboardTypes.h"
#include "bwLog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>

#include <exception>
#include <stdexcept>
#include <memory>

using namespace platform;

namespace {

QString g_extraTextType;
QString g_extraLinkType;

const QMimeData *GeneralOrGiven(const QMimeData *pasteboard)
{
    if (pasteboard)
        return pasteboard;
    const QClipboard *clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->mimeData() : nullptr;
}

bool Offers(const QMimeData &data, const QString &type)
{
    return !type.isEmpty() && PasteboardOffersType(data, type);
}

QString FirstOffered(const QMimeData &data, std::initializer_list<QString> types)
{
    for (const QString &type : types) {
        if (Offers(data, type))
            return type;
    }
    return {};
}

QString FirstImageType(const QMimeData &data)
{
    for (const QString &type : PasteboardImageTypes()) {
        if (data.hasFormat(type))
            return type;
    }
    return {};
}

PasteboardCategory Answer(PasteboardCategory category, const QString &chosen, QString *type)
{
    if (type)
        *type = category == kPasteboardNothing ? QString() : chosen;
    return category;
}

// Text types of the formatted-text readers, then the application's own.
bool IsTextType(const QString &type)
{
    return type == QLatin1String(kPasteboardTypeRtf) || type == QLatin1String(kPasteboardTypeRtfd)
           || type == QLatin1String(kPasteboardTypeHtml) || (!g_extraTextType.isEmpty() && type == g_extraTextType);
}

// Files count unless the application says it can read none of them.
bool ApplicationTakesFiles(const QMimeData &data)
{
    const auto *supporter = dynamic_cast<const BWClipSupporter *>(BWKernel::appDelegate());
    return !supporter || supporter->canReadAnyFile(PasteboardFileNames(data));
}

PasteboardCategory ClassifyImage(const QMimeData &data, const QString &imageType, QString *type)
{
    if (Offers(data, QLatin1String(kPasteboardTypeRtf)))
        return Answer(kPasteboardText, QLatin1String(kPasteboardTypeRtf), type);
    const QString html = QLatin1String(kPasteboardTypeHtml);
    const QString string = QLatin1String(kPasteboardTypeString);
    const QString utf8 = QLatin1String(kPasteboardTypeUtf8Text);
    const QString utf16 = QLatin1String(kPasteboardTypeUtf16Text);
    int textFlavours = 0;
    for (const QString &flavour : {utf8, utf16, html})
        textFlavours += Offers(data, flavour) ? 1 : 0;
    if (Offers(data, string) || textFlavours >= 2)
        return Answer(kPasteboardText, FirstOffered(data, {html, string, utf16, utf8}), type);
    return Answer(kPasteboardImage, imageType, type);
}

PasteboardCategory ClassifyOther(const QMimeData &data, const QString &chosen, QString *type)
{
    if (chosen == QLatin1String(kPasteboardTypeFileNames) && ApplicationTakesFiles(data))
        return Answer(kPasteboardFiles, chosen, type);
    if (!g_extraLinkType.isEmpty() && chosen == g_extraLinkType)
        return Answer(kPasteboardLink, chosen, type);
    if (chosen == QLatin1String(kPasteboardTypeUrl)) {
        const QString image = FirstImageType(data);
        return image.isEmpty() ? Answer(kPasteboardLink, chosen, type) : Answer(kPasteboardImage, image, type);
    }
    if (IsTextType(chosen))
        return Answer(kPasteboardText, chosen, type);
    if (!Offers(data, QLatin1String(kPasteboardTypeString)))
        return Answer(kPasteboardNothing, {}, type);
    return Answer(kPasteboardText,
                  FirstOffered(data, {QLatin1String(kPasteboardTypeRtf), QLatin1String(kPasteboardTypeRtfd),
                                      QLatin1String(kPasteboardTypeHtml), QLatin1String(kPasteboardTypeString)}),
                  type);
}

} // namespace

void SetPasteboardExtraTypes(const QString &textType, const QString &linkType)
{
    g_extraTextType = textType;
    g_extraLinkType = linkType;
}

PasteboardCategory PasteboardDataType(const QMimeData *pasteboard, const QStringList &acceptableTypes, QString *type)
{
    const QMimeData *data = GeneralOrGiven(pasteboard);
    if (!data)
        return Answer(kPasteboardNothing, {}, type);
    QString chosen;
    if (PasteboardContainsMailLink(data)) {
        chosen = QLatin1String(kPasteboardTypeUrl);
    } else {
        for (const QString &acceptable : acceptableTypes) {
            if (Offers(*data, acceptable)) {
                chosen = acceptable;
                break;
            }
        }
    }
    if (chosen.isEmpty())
        return Answer(kPasteboardNothing, {}, type);
    if (PasteboardImageTypes().contains(chosen))
        return ClassifyImage(*data, chosen, type);
    return ClassifyOther(*data, chosen, type);
}

const QStringList &PasteboardImageTypes()
{
    static const QStringList types = [] {
        QStringList list{QStringLiteral("image/jpeg"), QStringLiteral("image/jp2"), QStringLiteral("image/tiff"),
                         QStringLiteral("image/gif"),  QStringLiteral("image/png"), QStringLiteral("image/bmp"),
                         QLatin1String(kPasteboardTypeEmf), QLatin1String(kPasteboardTypeEmfAlias)};
        for (const QByteArray &readable : QImageReader::supportedMimeTypes()) {
            const QString name = QString::fromLatin1(readable);
            if (!list.contains(name))
                list.append(name);
        }
        return list;
    }();
    return types;
}

bool PasteboardContainsMailLink(const QMimeData *pasteboard)
{
    const QMimeData *data = GeneralOrGiven(pasteboard);
    return data && data->hasFormat(QLatin1String(kPasteboardTypeMailMessage))
           && PasteboardOffersType(*data, QLatin1String(kPasteboardTypeUrl));
}

void CopyLinkToPasteboard(QMimeData *pasteboard, const QString &link, const QString &displayName,
                          const QString &extraType)
{
    try {
        std::unique_ptr<QMimeData> general;
        QMimeData *data = pasteboard;
        if (!data) {
            general = std::make_unique<QMimeData>();
            data = general.get();
        }
        data->clear();
        PasteboardSetLink(*data, link, displayName);
        data->setText(link);
        if (!extraType.isEmpty())
            data->setData(extraType, link.toUtf8());
        if (!displayName.isEmpty())
            data->setData(QLatin1String(kPasteboardTypeUrlName), displayName.toUtf8());
        if (general) {
            QClipboard *clipboard = QGuiApplication::clipboard();
            if (!clipboard)
                throw std::runtime_error("no clipboard");
            clipboard->setMimeData(general.release());
        }
    } catch (...) {
        LogException(std::current_exception(), QStringLiteral("Copy link failed"));
    }
}
