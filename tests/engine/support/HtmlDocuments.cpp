#include "HtmlDocuments.h"

#include "ListDocuments.h"
#include "TableDocuments.h"
#include "TestDocuments.h"

#include "BWArray.h"
#include "BWArrayCP.h"
#include "html/htmlWriter.h"
#include "knots/knot.h"
#include "knots/knotEdit.h"
#include "knots/picture.h"
#include "knots/pictureObjects.h"
#include "knots/variable.h"
#include "links/bookmark.h"
#include "panes/paneRecords.h"
#include "properties/property.h"
#include "properties/propertyFetch.h"
#include "styles/style.h"
#include "tables/table.h"

#include <QBuffer>

void FormatCharactersAt(LumaretDoc *document, int32_t offset, const std::function<void(CharProperties &)> &change)
{
    PropertyRecord record;
    FetchCharProps(document, kBodyStart + offset, nullptr, &record);
    change(record.props.charProps);
    SetCharRun(document, kBodyStart + offset, record);
}

void FormatParagraphAt(LumaretDoc *document, int32_t offset, const std::function<void(ParaProperties &)> &change)
{
    PropertyRecord record;
    DocRange paragraph;
    FetchParaProps(document, ViewlessPane(document), kBodyStart + offset, &paragraph, &record);
    change(record.props.paraProps);
    SetParaRun(document, paragraph.firstCp, record);
}

QTextCharFormat FragmentFormat(const QTextDocument &text, const QString &words)
{
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().text().contains(words))
                return it.fragment().charFormat();
        }
    }
    ADD_FAILURE() << "no fragment holds " << qPrintable(words);
    return {};
}

QTextBlock BlockWithText(const QTextDocument &text, const QString &words)
{
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        if (block.text().contains(words))
            return block;
    }
    ADD_FAILURE() << "no block holds " << qPrintable(words);
    return {};
}

int32_t BodyOffset(const LumaretDoc *document, std::u16string_view text)
{
    const size_t at = DocumentBody(document).find(text);
    EXPECT_NE(at, std::u16string::npos);
    return at == std::u16string::npos ? 0 : int32_t(at);
}

uint32_t AddTestPicture(LumaretDoc *document, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(10, 120, 200));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    auto *object = new LumaretImage(image, png, QStringLiteral("png"));
    const uint32_t index = StorePicture(document, object, QString());
    object->release();
    return index;
}

HostedPage HostedHtml(LumaretDoc *document, int32_t documentNumber)
{
    HostedPage page;
    std::vector<HtmlLinkEntry> links;
    QString error;
    HtmlHost host;
    host.imageFileName = [](const PictureEntry &, uint32_t index) { return QStringLiteral("pic%1.png").arg(index); };
    EXPECT_TRUE(HostedSaveToHTML(document, &page.body, &page.css, &links, QString(), documentNumber, host, &error))
        << qPrintable(error);
    return page;
}

LumaretDocPtr RichTestDocument(bool withPicture)
{
    LumaretDocPtr document = DocumentFromMarkup(
        u"Plain <b> & \"q\" \u00e9 bold italic\n"
        u"Centred\n"
        u"[list]bullet one\nnumbered two\nbullet three\n[/list]"
        u"[divider]"
        u"[table][row]Head 1\n|Head 2\n[/row][row]cell\n|coloured\n[/row][/table]"
        u"see [link]http://example.org/?a=1&b=\"2\"|our site[/link], [bookmark]B-1|Mark[/bookmark] [variable]"
        u" [checkbox] [picture]\n",
        kDocMove);
    LumaretDoc *doc = document.get();
    // Runs from the end back: each change reaches to the next run.
    PropertyRecord plain;
    FetchCharProps(doc, kBodyStart, nullptr, &plain);
    SetCharRun(doc, kBodyStart + BodyOffset(doc, u"\nCentred"), plain);
    FormatCharactersAt(doc, BodyOffset(doc, u" italic"), [](CharProperties &c) {
        c.italic = 1;
        c.underline = 1;
        c.strikeThrough = 1;
        c.textKolor = Kolor(200, 0, 0, 100);
    });
    FormatCharactersAt(doc, BodyOffset(doc, u"bold"), [](CharProperties &c) { c.bold = 1; });
    PropertyRecord plainParagraph;
    FetchParaProps(doc, ViewlessPane(doc), kBodyStart, nullptr, &plainParagraph);
    SetParaRun(doc, kBodyStart + BodyOffset(doc, u"bullet one") - 1, plainParagraph);
    FormatParagraphAt(doc, BodyOffset(doc, u"Centred"), [](ParaProperties &p) {
        p.horzAlign = 1;
        p.leftIndent = 36 * 12700;
        p.spaceAfter = 6 * 12700;
    });

    ListProperties list{};
    list.indent = 457200;
    list.markers[0] = {1, 0, 0x2022, 0};
    list.markers[1] = {3, 2, u'(', u')'};
    PropertyRecord listRecord;
    SetBaseProperties(kPropList, &listRecord);
    listRecord.props.listProps = list;
    const int32_t listCp = kBodyStart + BodyOffset(doc, u"bullet one") - 1;
    SetPropsOnKink(doc, KinkIndexAtCp(doc, listCp), IndexForProperties(doc, listRecord));
    const int32_t two = kBodyStart + BodyOffset(doc, u"numbered two");
    const int32_t three = kBodyStart + BodyOffset(doc, u"bullet three");
    SetParagraphLevel(doc, listCp + 1, two, 0);
    SetParagraphLevel(doc, two, three, 1);
    SetParagraphLevel(doc, three, three + 13, 0);

    PropertyRecord table;
    SetDefaultProperties(doc, kPropTable, &table);
    TableProperties &properties = table.props.tableProps;
    properties.columnCount = 2;
    properties.titleRow = 1;
    properties.autoFit = 0;
    properties.columnWidths[0] = 60 * 12700;
    properties.columnWidths[1] = 90 * 12700;
    properties.border.borderKind = 9;
    properties.border.lineWidth = 12700;
    properties.border.lineKolor = Kolor(0, 0, 120, 100);
    const int32_t tableCp = kBodyStart + BodyOffset(doc, u"Head 1") - 2;
    SetTableProperties(doc, tableCp, properties);
    SetCellKinkData(doc, kBodyStart + BodyOffset(doc, u"coloured") + 9, Kolor(250, 220, 0, 100).value());

    IdentifyBookmarks(doc);
    const uint32_t guidIndex = BookmarkGuidIndexForGuid(doc, QStringLiteral("B-1"), 0);
    const int32_t variable = BodyOffset(doc, u"Mark") + 6;
    ChangeKinkAt(doc, variable, [&](KinkEntry &k) {
        k.value = kVarLink;
        k.extra = guidIndex;
    });
    ChangeKinkAt(doc, variable + 2, [](KinkEntry &k) { k.value = 1; });
    if (withPicture) {
        const uint32_t picture = AddTestPicture(doc, 40, 20);
        ChangeKinkAt(doc, variable + 4, [&](KinkEntry &k) { k.value = picture; });
    }
    return document;
}
