/*
 * Builds documents with knots, from markup for the text and kinks and from direct edits for the
 * data the kinks carry. EveryKnotDocument looks up kink offsets in the parsed markup rather than
 * in the document, so its edits rely on the text keeping its length.
 */
#include "RtfKnotDocuments.h"

#include "ListDocuments.h"
#include "TableDocuments.h"
#include "TestDocuments.h"

#include "knots/knot.h"
#include "knots/knotEdit.h"
#include "knots/pictureObjects.h"
#include "knots/pictureRecords.h"
#include "properties/property.h"
#include "properties/propertyFetch.h"
#include "styles/style.h"
#include "tables/table.h"

#include <QBuffer>

#include <gtest/gtest.h>

QByteArray PngOf(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

uint32_t AddPngPicture(LumaretDoc *document, int w, int h, const QString &name)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    auto *object = new LumaretImage(image, PngOf(image), QStringLiteral("png"));
    const uint32_t index = StorePicture(document, object, name);
    // Drops the reference that creation gave; the picture entry holds the image from here on.
    object->release();
    return index;
}

LumaretDocPtr EveryKnotDocument()
{
    const std::u16string markup =
        u"[list]p0\np1\np2\np3\n[/list][bookmark]G-1|Mark[/bookmark] and [checkbox] x\n[divider]"
        u"[link]http://x.org/{a}|site[/link] [picture] [tag]Urgent[/tag]\n"
        u"[table][row]a1\n|b1\n[/row][row]a2\n|\n[/row][row]a3\n|b3\n[/row][/table]end\n";
    const std::optional<DocumentMarkup> parsed = ParseDocumentMarkup(markup);
    if (!parsed)
        return nullptr;
    LumaretDocPtr document = DocumentWithBody(parsed->body, parsed->kinks, kDocMove);
    LumaretDoc *doc = document.get();
    // Answers the first kink of that type and role, counted from the start of the body: a call
    // that takes a cp needs kBodyStart added.
    const auto offsetOf = [&](KnotType type, KinkRole role) {
        for (const TestKink &kink : parsed->kinks) {
            if (kink.knotType == type && kink.kinkRole == role)
                return kink.offset;
        }
        return -1;
    };

    ListProperties list{};
    list.indent = 457200;  // as the list-level styles indent
    list.markers[0] = {3, 0, 0, u'.'};
    list.markers[1] = {1, 0, 0x2022, 0};
    list.markers[2] = {3, 3, u'(', u')'};
    PropertyRecord listRecord;
    SetBaseProperties(kPropList, &listRecord);
    listRecord.props.listProps = list;
    SetPropsOnKink(doc, KinkIndexAtCp(doc, kBodyStart), IndexForProperties(doc, listRecord));
    const int32_t levels[] = {0, 1, 2, 0};
    // The list's start kink takes one cp and each item three, two characters and a break, so item
    // 2 runs from 7 to 10 after kBodyStart.
    for (int32_t i = 0; i < 4; ++i)
        SetParagraphLevel(doc, kBodyStart + 1 + 3 * i, kBodyStart + 4 + 3 * i, levels[i]);

    ChangeKinkAt(doc, offsetOf(kKnotCheckbox, kKinkSingle), [](KinkEntry &k) { k.value = 1; });
    ChangeKinkAt(doc, offsetOf(kKnotDivider, kKinkSingle), [](KinkEntry &k) {
        k.value = 1;
        k.extra = 1;
    });
    // A link is in the link style, as the reader gives it.
    KnotInfo link;
    EXPECT_TRUE(FetchKnot(doc, kBodyStart + offsetOf(kKnotLink, kKinkStart), &link, kKnotLink));
    DocRange shown{doc, link.firstCp, link.limitCp};
    EXPECT_TRUE(ForceRangeToStyleId(&shown, CurrentPane(doc), kLinkStyleId));
    PropertyRecord linked;
    FetchCharProps(doc, link.firstCp + 1, nullptr, &linked);
    SetCharRun(doc, link.firstCp, linked);
    const uint32_t picture = AddPngPicture(doc, 12, 8);
    ChangeKinkAt(doc, offsetOf(kKnotPicture, kKinkSingle), [&](KinkEntry &k) {
        k.value = picture;
        k.extra = 2;
        k.half1 = 500;
    });
    const int32_t tableCp = kBodyStart + offsetOf(kKnotTable, kKinkStart);
    // Starts from the document's normal table record, so the fields not set below keep their
    // defaults.
    TableProperties table = StoredRecordAt(doc, doc->normalTablePropIndex).props.tableProps;
    table.columnCount = 2;
    table.autoFit = 1;
    // At 12700 units to the point these are 40 and 60 points, whole numbers of twips that RTF can
    // state exactly.
    table.columnWidths[0] = 508000;
    table.columnWidths[1] = 762000;
    table.border.borderKind = 14;
    SetTableProperties(doc, tableCp, table);
    // The table and row starts take two cps and a1 with its break three, so the kink at 5 is the
    // one between the first row's cells.
    SetCellKinkData(doc, tableCp + 5, Kolor(250, 200, 0, 100).value());
    return document;
}
