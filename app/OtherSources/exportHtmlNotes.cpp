#include "OtherSources/exportHtmlContext.h"

#include "BWError.h"
#include "BWImage.h"
#include "Core/Q3DB.h"
#include "Core/drawingRenderer.h"
#include "Core/internalLink.h"
#include "Core/link.h"
#include "Model/NBDrawingNote.h"
#include "Model/NBFileNote.h"
#include "Model/NBFileRef.h"
#include "Model/NBImageNote.h"
#include "Model/NBLinkNote.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBMediaNote.h"
#include "Model/NBModelSettings.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBTextNote.h"
#include "Model/NBWebNote.h"
#include "bwHtmlEscaping.h"
#include "bwHtmlSupport.h"
#include "bwImageSaving.h"
#include "bwStrings.h"
#include "knots/pictureObjects.h"
#include "knots/pictureRecords.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cmath>

// Each kind of note as a block of the page: its place, its border, and its
// text, picture or link; with the two answers the engine's HTML writer asks
// of the export (picture files and links).

namespace {

// Room left at the top of every page for the link to the index.
constexpr int32_t kIndexLinkRoom = 20;
constexpr Kolor kPdfFrameKolor(0, 0, 0, 100);  // opaque black

QString Points(double value)
{
    return QStringLiteral("%1pt").arg(int(value));
}

// A length of the border record in whole points, rounded up; a value no
// border can have (not finite, or beyond any page) counts as none.
int32_t CeilingPoints(float value)
{
    return std::isfinite(value) && std::fabs(value) < 100000 ? int32_t(std::ceil(value)) : 0;
}

// The CSS of the note's border, each property after a space. A note without
// border and without a background colour has none, not even its padding.
QString BorderStyles(const BorderSpec &border)
{
    const bool background = KolorIsValid(border.backKolor);
    QString styles;
    if (border.borderType >= kBorderSpecSingle) {
        int32_t width = std::max(CeilingPoints(border.lineWidth), 1);
        const char *style = "solid";
        switch (border.borderType) {
        case kBorderSpecDouble:
            style = "double";
            width *= 3;
            break;
        case kBorderSpecDots: style = "dotted"; break;
        case kBorderSpecDashes: style = "dashed"; break;
        case kBorderSpecSerrated:
        case kBorderSpecScalloped:
            style = "dashed";
            width = std::max(CeilingPoints(border.thickness), 1);
            break;
        case kBorderSpecGradient: width = std::max(CeilingPoints(border.thickness), 1); break;
        default: break;
        }
        styles += QStringLiteral(" border-style:%1; border-width:%2pt; border-color:%3;")
                      .arg(QLatin1String(style))
                      .arg(width)
                      .arg(KolorIsValid(border.lineKolor) ? CssColorString(border.lineKolor)
                                                          : QStringLiteral("transparent"));
    } else if (background) {
        styles += QLatin1String(" border-style:none;");
    } else {
        return styles;
    }
    if (const int32_t offset = CeilingPoints(border.offset); offset != 0)
        styles += QStringLiteral(" padding:%1pt;").arg(offset);
    if (background)
        styles += QStringLiteral(" background-color:%1;").arg(CssColorString(border.backKolor));
    return styles;
}

QString &PageText(HtmlExport &context)
{
    return context.pages.back().text;
}

// The start of the note's block, up to and including the end of its start
// tag; the note's anchor is on this page.
void OpenBlock(HtmlExport &context, const NBNote &note, int32_t zIndex, const QString &width, const QString &height,
               const BorderSpec &border)
{
    const QRectF frame = note.frame();
    const int32_t top = int32_t(frame.y()) + (context.severalPages ? kIndexLinkRoom : 0);
    QString &text = PageText(context);
    text += QLatin1String("\t<div id=\"id") + createEscapedAttributeForHtml(note.guid()) +
            QStringLiteral("\" style=\"position:absolute; z-index:%1; left:%2pt; top:%3pt; width:")
                .arg(zIndex)
                .arg(int32_t(frame.x()))
                .arg(top);
    text += width + QLatin1String("; height:") + height + u';' + BorderStyles(border) + QLatin1String("\">\n");
    context.anchors.insert(note.guid(), context.currentPage());
}

// Where an internal link to an exported element goes: the link's number in
// the list and the anchor on its page. None for any other address.
struct LinkTarget {
    int32_t number;
    QString anchor;
};

std::optional<LinkTarget> RedirectLink(HtmlExport &context, const QString &address)
{
    if (!IsInternalLink(address))
        return std::nullopt;
    InternalLinkInfo info;
    if (IdentifyInternalLink(address, info, false) == 0 || info.notebookGuid != context.notebook.guid())
        return std::nullopt;
    // The element shown for the link must lie inside what is exported.
    bool inside = false;
    std::shared_ptr<NBElement> element = context.notebook.elementForGuid(info.containerGuid, 0);
    for (; element && !inside; element = element->parent())
        inside = element->guid() == context.exportedGuid;
    if (!inside)
        return std::nullopt;
    const int32_t number = int32_t(context.links.size());
    context.links.push_back({context.currentPage(), number, kNoIndex, info.targetGuid, info.extra});
    return LinkTarget{number, info.extra.isEmpty() ? info.targetGuid : info.extra};
}

QString Placeholder(const LinkTarget &target)
{
    return QStringLiteral("%1%2#id").arg(QLatin1String(kHtmlLinkPlaceholder)).arg(target.number);
}

// A picture of the text: its file reference's file, or the image itself.
QString TextPictureName(HtmlExport &context, const PictureEntry &entry)
{
    const QString guid = ObjectText(entry.name);
    const auto file = guid.isEmpty() ? nullptr
                                     : std::dynamic_pointer_cast<NBFileRef>(context.notebook.elementForGuid(guid, 0));
    if (file)
        return HtmlPictureName(context, *file);
    const LumaretImage *image = ObjectImage(entry.image);
    const std::unique_ptr<BWImage> made =
        image && !image->image().isNull() ? BWImage::initWithCGImage(image->image(), QSizeF()) : nullptr;
    return made ? HtmlMadeImageName(context, *made, guidString()) : QString();
}

HtmlHost HostFor(HtmlExport &context)
{
    HtmlHost host;
    host.imageFileName = [&context](const PictureEntry &entry, uint32_t) { return TextPictureName(context, entry); };
    host.linkRedirect = [&context](const QString &url) {
        const std::optional<LinkTarget> target = RedirectLink(context, url);
        return target ? Placeholder(*target) + target->anchor : url;
    };
    return host;
}

QString TitleDate(const NBNote &note)
{
    const auto page = std::dynamic_pointer_cast<NBPage>(note.parent());
    const QDateTime time = QDateTime::fromSecsSinceEpoch(page ? qint64(page->pageTime()) : 0);
    const QLocale locale;
    return locale.toString(time.date(), QLocale::LongFormat) + u' ' + locale.toString(time.time(), QLocale::ShortFormat);
}

// A text or title note through the engine's writer; the links it wrote
// belong to this page and, without a target of their own, to this note.
bool WriteText(HtmlExport &context, NBTextNote &note, int32_t zIndex)
{
    const bool title = note.noteType() == kNoteTypeTitle;
    NBLumaretDocument *document = note.instantiateDocument();
    LumaretDoc *engine = document ? document->lumaretDoc() : nullptr;
    if (!engine) {
        if (!title)
            return true;
        context.error = QStringLiteral("The title of page %1 has no text.").arg(context.pages.back().title);
        return false;
    }
    OpenBlock(context, note, zIndex, title ? QStringLiteral("auto") : Points(note.frame().width()),
              QStringLiteral("auto"), note.borderSpec());
    const size_t firstLink = context.links.size();
    const HtmlHost host = HostFor(context);
    QString error;
    if (!HostedSaveToHTML(engine, &PageText(context), &context.styleSheet, &context.links, context.imagesFolder,
                          context.textsWritten++, host, &error)) {
        context.error = error.isEmpty() ? QStringLiteral("The text of note %1 can't be written.").arg(note.guid()) : error;
        return false;
    }
    for (size_t i = firstLink; i < context.links.size(); ++i) {
        HtmlLinkEntry &link = context.links[i];
        link.pageIndex = context.currentPage();
        if (link.targetGuid.isEmpty())
            link.targetGuid = note.guid();
    }
    if (title)
        PageText(context) += QStringLiteral("\t\t<p style=\"color:rgb(128,128,128);\">%1</p>\n")
                                 .arg(createEscapedStringForHtml(TitleDate(note)));
    PageText(context) += QLatin1String("\t</div>\n");
    return true;
}

// A link or web note: its address, an internal one made a link between the
// exported pages, and the words it shows. A link to a file that is no longer
// found is left out.
bool WriteLink(HtmlExport &context, NBNote &note, int32_t zIndex)
{
    auto *link = dynamic_cast<NBLinkNote *>(&note);
    auto *web = dynamic_cast<NBWebNote *>(&note);
    if (!link && !web)
        return true;
    QString address;
    if (const auto file = std::dynamic_pointer_cast<NBFileRef>(note.fileRef())) {
        const QString path = file->url();
        if (path.isEmpty())
            return true;
        address = FileUrlForPath(path);
    } else {
        address = ResolveRelativeFileUrl(link ? link->url() : web->url());
    }
    QString shown = link ? link->displayText() : QString();
    if (shown.isEmpty())
        shown = address;
    const uint64_t size = link ? link->fontSize() : ModelSettings().defaultLinkSize();
    const std::optional<LinkTarget> target = RedirectLink(context, address);
    const QString href = target ? Placeholder(*target) + createEscapedAttributeForHtml(target->anchor)
                                : createEscapedAttributeForHtml(address);
    OpenBlock(context, note, zIndex, QStringLiteral("auto"), QStringLiteral("auto"), note.borderSpec());
    PageText(context) += QStringLiteral("\t\t<p style=\"font-size:%1pt;\">\n\t\t<a href=\"").arg(qulonglong(size)) + href +
                         QLatin1String("\">") + createEscapedStringForHtml(shown) +
                         QLatin1String("</a>\n\t\t</p>\n\t</div>\n");
    return true;
}

// A picture in its block, shown at the size; a file note's block stays open
// for its name.
bool WritePicture(HtmlExport &context, NBNote &note, int32_t zIndex, const QString &name, const QSizeF &size,
                  const BorderSpec &border)
{
    if (name.isEmpty()) {
        if (context.error.isEmpty())
            context.error = QStringLiteral("The picture of note %1 can't be written.").arg(note.guid());
        return false;
    }
    const bool fileNote = note.noteType() == kNoteTypeFile;
    const QRectF frame = note.frame();
    OpenBlock(context, note, zIndex, Points(frame.width()), fileNote ? QStringLiteral("auto") : Points(frame.height()),
              border);
    PageText(context) += QLatin1String("\t\t<p style=\"text-align:center;\">\n\t\t\t<img src=\"images/") +
                         createEscapedAttributeForHtml(name) +
                         QStringLiteral("\" alt=\"\" style=\"width:%1pt; height:%2pt;\" />\n\t\t</p>\n")
                             .arg(int32_t(size.width()))
                             .arg(int32_t(size.height()));
    if (!fileNote)
        PageText(context) += QLatin1String("\t</div>\n");
    return true;
}

// A picture made for the note, in the images folder under a new name;
// a note without a picture is left out.
bool WriteMadePicture(HtmlExport &context, NBNote &note, int32_t zIndex, const BWImage *image,
                      const BorderSpec &border)
{
    if (!image)
        return true;
    return WritePicture(context, note, zIndex, HtmlMadeImageName(context, *image, guidString()), note.frame().size(),
                        border);
}

bool WriteImage(HtmlExport &context, NBImageNote &note, int32_t zIndex)
{
    if (note.rotation() != 0) {
        const std::shared_ptr<BWImage> rotated = note.rotatedImage();
        return WriteMadePicture(context, note, zIndex, rotated.get(), note.borderSpec());
    }
    const auto file = std::dynamic_pointer_cast<NBFileRef>(note.fileRef());
    return WritePicture(context, note, zIndex, file ? HtmlPictureName(context, *file) : QString(), note.frame().size(),
                        note.borderSpec());
}

// The file's icon at its size, then the note's title under it.
bool WriteFileNote(HtmlExport &context, NBFileNote &note, int32_t zIndex)
{
    bool usePreview = false;
    const std::shared_ptr<BWImage> icon = note.image(usePreview);
    if (!icon)
        return true;
    const int32_t side = int32_t(std::min<uint64_t>(note.fileIconSize(), uint64_t(INT32_MAX)));
    const QString name = HtmlMadeImageName(context, *icon, guidString(), QSize(side, side));
    if (!WritePicture(context, note, zIndex, name, QSizeF(side, side), note.borderSpec()))
        return false;
    QString &text = PageText(context);
    if (!note.displayText().isEmpty())
        text += QLatin1String("\t\t<p style=\"text-align:center; text-indent:0;\">\n\t\t") +
                createEscapedStringForHtml(note.displayText()) + QLatin1String("\n\t\t</p>\n");
    text += QLatin1String("\t</div>\n");
    return true;
}

// The document's first page, framed with a thin black line when the note
// has no border of its own.
bool WritePdf(HtmlExport &context, NBNote &note, int32_t zIndex)
{
    const auto file = std::dynamic_pointer_cast<NBFileRef>(note.fileRef());
    const std::shared_ptr<BWImage> firstPage = file ? file->image() : nullptr;
    BorderSpec border = note.borderSpec();
    if (border.borderType == kBorderSpecNoneGiven || border.borderType == kBorderSpecNone) {
        border.borderType = kBorderSpecSingle;
        border.lineWidth = 1.0f;
        border.lineKolor = kPdfFrameKolor;
    }
    const bool written = WriteMadePicture(context, note, zIndex, firstPage.get(), border);
    if (file)
        file->dropCachedData();
    return written;
}

} // namespace

bool WriteHtmlNote(HtmlExport &context, NBNote &note, int32_t zIndex)
{
    switch (note.noteType()) {
    case kNoteTypeText:
    case kNoteTypeTitle:
        if (auto *text = dynamic_cast<NBTextNote *>(&note))
            return WriteText(context, *text, zIndex);
        return true;
    case kNoteTypeLink:
    case kNoteTypeWeb: return WriteLink(context, note, zIndex);
    case kNoteTypeImage:
        if (auto *image = dynamic_cast<NBImageNote *>(&note))
            return WriteImage(context, *image, zIndex);
        return true;
    case kNoteTypeDrawing:
        if (auto *drawing = dynamic_cast<NBDrawingNote *>(&note)) {
            const std::unique_ptr<BWImage> image = ImageOfDrawing(*drawing);
            return WriteMadePicture(context, note, zIndex, image.get(), note.borderSpec());
        }
        return true;
    case kNoteTypeFile:
        if (auto *file = dynamic_cast<NBFileNote *>(&note))
            return WriteFileNote(context, *file, zIndex);
        return true;
    case kNoteTypePDF: return WritePdf(context, note, zIndex);
    case kNoteTypeVideo:
        if (auto *video = dynamic_cast<NBVideoNote *>(&note)) {
            const std::shared_ptr<BWImage> poster = video->posterImage();
            return WriteMadePicture(context, note, zIndex, poster.get(), note.borderSpec());
        }
        return true;
    default: return true;  // sounds have nothing to show
    }
}

QString HtmlPictureName(HtmlExport &context, NBFileRef &file)
{
    const QString guid = file.guid();
    // The file is named after the reference; a GUID read from a damaged
    // record could name a path elsewhere, and gets a new one.
    const QString base = IsValidQ3DBGuid(guid) ? guid : guidString();
    const QString extension = file.extension();
    if (extension.compare(QLatin1String("tiff"), Qt::CaseInsensitive) == 0 ||
        extension.compare(QLatin1String("tif"), Qt::CaseInsensitive) == 0) {
        const std::shared_ptr<BWImage> image = file.image();
        if (image)
            return HtmlMadeImageName(context, *image, base);
        context.error = QStringLiteral("The picture %1 can't be read.").arg(base);
        return QString();
    }
    if (const auto known = context.pictureNames.constFind(guid); known != context.pictureNames.constEnd())
        return *known;
    const QString name = extension.isEmpty() ? base : base + u'.' + extension;
    BWError error;
    if (!file.saveToFile(QDir(context.imagesFolder).filePath(name), &error)) {
        context.error = QStringLiteral("The picture %1 can't be written. %2").arg(name, error.failureReason);
        return QString();
    }
    context.pictureNames.insert(guid, name);
    return name;
}

QString HtmlMadeImageName(HtmlExport &context, const BWImage &image, const QString &name, QSize size)
{
    ImageSaveInfo info;
    info.path = QDir(context.imagesFolder).filePath(name);
    info.quality = 1.0;
    if (SaveImageCore(&image, info, size.width() > 0 ? size.width() : 0, size.height() > 0 ? size.height() : 0) &&
        !info.writeFailed)
        return QFileInfo(info.path).fileName();
    context.error = QStringLiteral("The picture %1 can't be saved.").arg(name);
    return QString();
}
