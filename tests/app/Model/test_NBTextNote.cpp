#include "TextNoteFixture.h"

#include "BWXmlDecoder.h"
#include "BWXmlEncoder.h"
#include "Core/fileSupport.h"
#include "Core/pageDocument.h"
#include "ExternalTool.h"
#include "Model/NBRecordSupport.h"
#include "NotificationCenter.h"
#include "OpenSslDes.h"
#include "bwBase64.h"
#include "document/textFetch.h"
#include "knots/knot.h"
#include "links/bookmark.h"
#include "knots/pictureObjects.h"
#include "knots/pictureRecords.h"
#include "lumx/lumxPictureFiles.h"
#include "properties/fontNames.h"
#include "properties/propertyFetch.h"
#include "properties/propertyRecords.h"
#include "text/visibleText.h"

namespace {

// What an XML parser of its own reads in a stored text: the root and its
// version, the kinds of knot, and each picture's source, type and name.
QString IndependentLumxSummary(const QByteArray &lumx)
{
    static const QString script = QStringLiteral(
        "import sys, xml.etree.ElementTree as ET\n"
        "root = ET.fromstring(sys.stdin.buffer.read())\n"
        "print(root.tag, root.findtext('ver'), root.findtext('subver'))\n"
        "print(' '.join(sorted({k.get('type') for k in root.iter('knot')})))\n"
        "for image in root.iter('image'):\n"
        "    if image.get('source'):\n"
        "        print(image.get('source'), image.get('type'), (image.text or '').strip())\n"
        "print('Apples' in ''.join(root.itertext()))\n");
    const std::optional<QByteArray> output =
        RunTool(QStringLiteral(QUILO_PYTHON3), {QStringLiteral("-c"), script}, lumx);
    return output ? QString::fromUtf8(*output) : QStringLiteral("python failed");
}

// Deciphers a stored enciphered text (a pad count, then DES blocks, in Base64)
// with OpenSSL under the first eight bytes of the hash.
QByteArray OpenSslDecipher(const QByteArray &stored, const QString &hash)
{
    const QByteArray data = QByteArray::fromBase64(stored);
    if (data.isEmpty())
        return QByteArray();
    QByteArray key = hash.toUtf8().left(8);
    key.append(8 - key.size(), '\0');
    QByteArray plain = OpenSslDesEcb(key, QByteArrayView(data).sliced(1), false);
    plain.chop(uint8_t(data[0]));
    return plain;
}

// Plain text with its paragraph marks as line feeds.
QString Lines(QString text)
{
    return text.replace(u'\r', u'\n').replace(QChar(0x2029), u'\n');
}

} // namespace

// Formatting, a list, a table, a link and a picture typed into a note are
// stored as Lumx in the note's element; another note reading that element
// gets the same text, runs, knots and picture bytes, and a parser of its own
// reads the stored text as the format says.
TEST_F(TextNoteTest, RichTextIsStoredAsLumxAndReadBackWhole)
{
    std::shared_ptr<NBTextNote> note = makeNote(page);
    note->setLumx(NewTitleLumx(QStringLiteral("Groceries")).value());
    NBLumaretDocument *document = openForTyping(*note);
    ASSERT_TRUE(document);
    LumaretDoc *doc = document->lumaretDoc();
    const int32_t first = KnotLimitCp(doc, 0);
    typeAtEnd(*document, QStringLiteral("\rApples\rPears\r"));
    document->activeEditor().setSelection(first, 9);
    document->applyCharacterFormat(document->activeEditor().pane(), QStringLiteral("bold"), true);
    document->activeEditor().setSelection(first + 10, 12);
    PropertyRecord list{};
    document->getDefaultProps(&list, u'*');
    document->activeEditor().insertList(&list);
    document->activeEditor().setSelection(document->userLength(), 0);
    document->activeEditor().insertNewTableRows(2, 2, 0);
    document->activeEditor().setSelection(document->userLength(), 0);
    document->activeEditor().insertLink(QStringLiteral("http://example.org/"), QStringLiteral("example"));
    document->activeEditor().setSelection(document->userLength(), 0);
    const QByteArray png = SmallPng(0xFF336699);
    LumaretObject *picture = NewImageFromData(png, QStringLiteral("png"));
    document->activeEditor().addAndInsertPicture(picture);
    ReleaseObject(picture);
    ASSERT_TRUE(note->delayedSourceUpdate());

    note->ensureChangesAreSaved();
    ASSERT_TRUE(note->fileRef());
    const QByteArray stored = storedBytes(note->fileRef()->guid());
    ASSERT_EQ(QString::fromUtf8(stored), note->lumx());
    EXPECT_EQ(controller->elementFormat(note->fileRef()->guid()), kQ3FormatLumx);

    // The picture is a file reference of the notebook holding its bytes.
    ASSERT_EQ(doc->pictureInfos->count(), 1u);
    const QString pictureGuid = ObjectText(static_cast<PictureEntry *>(doc->pictureInfos->entryAtIndex(0))->name);
    const auto pictureRef = std::dynamic_pointer_cast<NBFileRef>(notebook->elementForGuid(pictureGuid, kElementFileRef));
    ASSERT_TRUE(pictureRef);
    EXPECT_EQ(storedBytes(pictureGuid), png);

    EXPECT_EQ(IndependentLumxSummary(stored),
              QStringLiteral("lumaret 2 2\nchapter link list pic row table\nresource png %1.png\nTrue\n")
                  .arg(pictureGuid));

    std::shared_ptr<NBTextNote> reader = noteOfStoredText(note->fileRef()->guid());
    NBLumaretDocument *read = reader->instantiateDocument();
    ASSERT_TRUE(read);
    EXPECT_EQ(DocumentDifference(doc, read->lumaretDoc()).toStdString(), "");
    EXPECT_EQ(reader->plainTextString(), note->plainTextString());
}

// Under a section password the stored text is enciphered; it deciphers with
// OpenSSL under the section's hash.
TEST_F(TextNoteTest, TextUnderASectionPasswordIsStoredEnciphered)
{
    section->setPassword(kHash);
    section->setPasswordUnlocked(true);
    std::shared_ptr<NBTextNote> note = makeNote(page);
    note->setLumx(NewTitleLumx(QStringLiteral("Plans")).value());
    typeAtEnd(*openForTyping(*note), QStringLiteral(" for Friday"));
    ASSERT_TRUE(note->delayedSourceUpdate()) << note->plainTextString().toStdString() << "\n"
                                             << log.records().join(u'\n').toStdString();
    note->ensureChangesAreSaved();
    ASSERT_TRUE(note->fileRef());

    const QString guid = note->fileRef()->guid();
    const QByteArray stored = storedBytes(guid);
    EXPECT_EQ(controller->elementType(guid), kQ3TypeCrypt);
    EXPECT_FALSE(stored.contains("lumaret"));
    EXPECT_EQ(OpenSslDecipher(stored, kHash), note->lumx().toUtf8());

    std::shared_ptr<NBTextNote> reader = noteOfStoredText(guid);
    EXPECT_EQ(reader->plainTextString(), QStringLiteral("Plans for Friday"));
}

// A stored text that cannot be read (no password, a wrong one, damaged text)
// opens as an empty note with the reason in the log; the note is neither
// purged nor is its stored data written over by saving its record, until
// the user changes it.
TEST_F(TextNoteTest, AnUnreadableTextIsKeptUntilTheUserChangesIt)
{
    const struct {
        const char *name;
        QByteArray guid;
        QString hash;
        const char *logged;
    } cases[] = {
        {"no password", kCipherGuid, QString(), "no password found"},
        {"wrong password", kSecondCipherGuid, QStringLiteral("Wrong.Hash0"), "Text import (LUMX) failed"},
        {"damaged", kDamagedGuid, QString(), "Text import (LUMX) failed"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        section->setPassword(c.hash);
        section->setPasswordUnlocked(true);
        const QString guid = QString::fromLatin1(c.guid);
        const QByteArray before = storedBytes(guid);
        log.clear();
        std::shared_ptr<NBTextNote> note = noteOfStoredText(guid);

        EXPECT_TRUE(note->ensureDataLoaded());
        ASSERT_TRUE(note->document());
        EXPECT_EQ(note->plainTextString(), QString());
        EXPECT_FALSE(note->copyLumx());
        EXPECT_FALSE(note->purge());
        EXPECT_TRUE(log.records().join(u'\n').contains(QLatin1String(c.logged)))
            << log.records().join(u'\n').toStdString();

        SaveInfo saveInfo;
        SetupSaveInfo(saveInfo, notebook.get(), kSaveModeElement, false);
        saveInfo.storeForm = true;
        BWXmlEncoder encoder;
        ASSERT_TRUE(note->saveToXml(encoder, saveInfo));
        EXPECT_TRUE(encoder.xml().contains(QStringLiteral("<data id=\"%1\"").arg(guid)));
        controller->saveElement(*note);
        EXPECT_EQ(storedBytes(guid), before);

        typeAtEnd(*openForTyping(*note), QStringLiteral("New"));
        note->ensureChangesAreSaved();
        EXPECT_NE(storedBytes(guid), before);
        EXPECT_EQ(noteOfStoredText(guid)->plainTextString(), QStringLiteral("New"));
    }
}

// Only a note whose text is known to be empty is purged, unless it allows emptiness.
TEST_F(TextNoteTest, AnEmptyTextNoteIsPurgedUnlessItAllowsEmptiness)
{
    std::shared_ptr<NBTextNote> empty = makeNote(page);
    EXPECT_FALSE(empty->copyLumx());
    EXPECT_TRUE(empty->purge());

    for (const bool allowEmpty : {false, true}) {
        std::shared_ptr<NBTextNote> note = makeNote(page);
        note->setAllowEmpty(allowEmpty);
        note->setLumx(NewTitleLumx(QStringLiteral("x")).value());
        NBLumaretDocument *document = openForTyping(*note);
        document->activeEditor().setSelection(0, document->userLength());
        document->activeEditor().deleteForward(false, false, false);
        EXPECT_EQ(note->ensureDataLoaded(), allowEmpty);
        EXPECT_EQ(note->purge(), !allowEmpty);
    }
}

// An empty text note is a normal state: saving it logs nothing.
TEST_F(TextNoteTest, AnEmptyTextNoteSavesWithoutAComplaint)
{
    std::shared_ptr<NBTextNote> note = makeNote(page);
    log.clear();
    controller->saveElement(*note);
    for (const QString &record : log.records())
        EXPECT_FALSE(record.contains(QStringLiteral("No source data"))) << record.toStdString();
}

// The note's own settings and its text travel in its record: in an archive
// the text is inline, read back into a note of a notebook.
TEST_F(TextNoteTest, SettingsAndInlineTextRoundTripThroughTheRecord)
{
    std::shared_ptr<NBTextNote> note = makeNote(page);
    note->setSuppressSpelling(true);
    note->setHideBookmarks(true);
    note->setDefaultTabWidth(228600);
    note->setLumx(NewTitleLumx(QStringLiteral("Inline")).value());
    SaveInfo saveInfo;
    SetupSaveInfo(saveInfo, notebook.get(), kSaveModeZidirArchive, false);
    saveInfo.archiveForm = true;
    BWXmlEncoder encoder;
    ASSERT_TRUE(note->saveToXml(encoder, saveInfo));
    const QString record = encoder.xml();
    for (const char *child : {"<nospell>1</nospell>", "<hide_bmk>1</hide_bmk>", "<dtab>228600</dtab>", "<lumaret>"})
        EXPECT_TRUE(record.contains(QLatin1String(child))) << child << "\n" << record.toStdString();

    auto copy = std::make_shared<NBTextNote>(QString(), kNoteTypeText);
    copy->setParent(page);
    std::unique_ptr<BWXmlDecoder> decoder = RecordDecoder(record);
    ASSERT_TRUE(decoder);
    OpenInfo openInfo;
    openInfo.notebook = notebook.get();
    ASSERT_TRUE(copy->loadFromXml(*decoder, openInfo));
    EXPECT_TRUE(copy->suppressSpelling());
    EXPECT_TRUE(copy->hideBookmarks());
    EXPECT_EQ(copy->defaultTabWidth(), 228600);
    copy->setReady(true);
    EXPECT_EQ(copy->plainTextString(), QStringLiteral("Inline"));
    // The text read inline is written to the container at once.
    EXPECT_FALSE(storedBytes(copy->fileRef()->guid()).isEmpty());
}

// A text stored as RTF by older notebooks is read on first use and becomes
// the note's Lumx text, editable; one the reader can't take stays stored as it
// is, read-only, and is written back unchanged.
TEST_F(TextNoteTest, AnRtfTextConvertsOnFirstReadOrStaysAsItIs)
{
    const struct {
        const char *what;
        QString rtf;
        bool readable;
        QString plain;  // the note's text when readable
    } cases[] = {
        {"RTF", QStringLiteral("{\\rtf1 Hello {\\b bold}}"), true, QStringLiteral("Hello bold")},
        {"not RTF at all", QStringLiteral("{\\rtf9 Hello}"), false, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString record = QStringLiteral("<note id=\"0A1B2C3D-0000-4000-8000-0000000000F5\"><type>text</type>"
                                              "<data id=\"0A1B2C3D-0000-4000-8000-0000000000F6\"><rtf>%1</rtf>"
                                              "</data></note>")
                                   .arg(c.rtf);
        auto note = std::make_shared<NBTextNote>(QString(), kNoteTypeText);
        note->setParent(page);
        std::unique_ptr<BWXmlDecoder> decoder = RecordDecoder(record);
        ASSERT_TRUE(decoder);
        OpenInfo openInfo;
        openInfo.notebook = notebook.get();
        ASSERT_TRUE(note->loadFromXml(*decoder, openInfo));
        note->setReady(true);
        EXPECT_EQ(note->rtf(), c.rtf);
        EXPECT_TRUE(note->ensureDataLoaded());
        ASSERT_TRUE(note->document());
        EXPECT_EQ(note->document()->isLocked(), !c.readable);
        EXPECT_EQ(note->copyLumx().has_value(), c.readable);
        EXPECT_FALSE(note->purge());

        SaveInfo saveInfo;
        SetupSaveInfo(saveInfo, notebook.get(), kSaveModeZidirArchive, false);
        saveInfo.archiveForm = true;
        BWXmlEncoder encoder;
        ASSERT_TRUE(note->saveToXml(encoder, saveInfo));
        const QString xml = encoder.xml();
        if (c.readable) {
            EXPECT_EQ(note->plainTextString(), c.plain);
            EXPECT_TRUE(note->rtf().isEmpty());
            EXPECT_TRUE(xml.contains(QStringLiteral("<lumaret"))) << xml.toStdString();
            EXPECT_FALSE(xml.contains(QStringLiteral("<rtf>"))) << xml.toStdString();
        } else {
            EXPECT_TRUE(xml.contains(QStringLiteral("<rtf>%1</rtf>").arg(c.rtf))) << xml.toStdString();
        }
    }
}

// A text an older notebook stored as RTF in its element opens with its
// formatting and its picture (the notebook's own PNG element, named by
// reference, which no element of the notebook names otherwise); a change
// stores it as Lumx in the same element.
TEST_F(TextNoteTest, AStoredRtfTextOpensWithItsPictureAndIsStoredAsLumxOnceChanged)
{
    const QString guid = QString::fromLatin1(kRtfGuid);
    ASSERT_FALSE(notebook->elementForGuid(QString::fromLatin1(kPictureGuid), kElementFileRef));
    std::shared_ptr<NBTextNote> note = noteOfStoredText(guid);
    ASSERT_TRUE(note->ensureDataLoaded());
    ASSERT_TRUE(note->document());
    EXPECT_FALSE(note->document()->isLocked());
    LumaretDoc *doc = note->document()->lumaretDoc();
    const QString text = RawTextString(doc, 0, doc->userLength);
    ASSERT_TRUE(text.contains(QStringLiteral("Old bold text"))) << text.toStdString();
    PropertyRecord bold;
    FetchCharProps(doc, int32_t(text.indexOf(QStringLiteral("bold"))), nullptr, &bold);
    EXPECT_TRUE(bold.props.charProps.bold);
    ASSERT_EQ(doc->pictureInfos->count(), 1u);
    const PictureEntry picture = doc->pictureInfos->valueAt<PictureEntry>(0);
    ASSERT_TRUE(ObjectImage(picture.image));
    EXPECT_EQ(ObjectImage(picture.image)->image().size(), QSize(30, 20));
    EXPECT_EQ(controller->elementFormat(guid), kQ3FormatRtf);

    typeAtEnd(*openForTyping(*note), QStringLiteral("x"));
    note->ensureChangesAreSaved();
    EXPECT_TRUE(note->rtf().isEmpty());
    EXPECT_TRUE(storedBytes(guid).contains("<lumaret"));
    EXPECT_EQ(controller->elementFormat(guid), kQ3FormatLumx);
    std::shared_ptr<NBTextNote> reader = noteOfStoredText(guid);
    EXPECT_TRUE(reader->plainTextString().startsWith(QStringLiteral("Old bold text"))) << reader->plainTextString().toStdString();
    EXPECT_TRUE(reader->plainTextString().endsWith(u'x'));
    ASSERT_TRUE(reader->instantiateDocument());
    EXPECT_EQ(reader->document()->lumaretDoc()->pictureInfos->count(), 1u);
}

// Return after a paragraph that ends with "=" puts the result of the
// arithmetic before it (after a last ":") into the new empty paragraph,
// selected; nothing else does, and a title never calculates.
TEST_F(TextNoteTest, ReturnAfterAnEqualsSignInsertsTheResult)
{
    const struct {
        const char *typed;
        const char *expected;  // the text after
        int32_t type;
    } cases[] = {
        {"2+3=\r", "Sum\n2+3=\n5", kNoteTypeText},
        {"Total: 2*4=\r", "Sum\nTotal: 2*4=\n8", kNoteTypeText},
        {"2+3\r", "Sum\n2+3\n", kNoteTypeText},
        {"2+3=\r", "Sum\n2+3=\n", kNoteTypeTitle},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        std::shared_ptr<NBTextNote> note = makeNote(page, c.type);
        note->setLumx(NewTitleLumx(QStringLiteral("Sum")).value());
        NBLumaretDocument *document = openForTyping(*note);
        typeAtEnd(*document, QStringLiteral("\r") + QString::fromLatin1(c.typed));
        EXPECT_EQ(Lines(note->plainTextString()), QString::fromLatin1(c.expected));
        const bool result = QByteArray(c.expected).endsWith("5") || QByteArray(c.expected).endsWith("8");
        EXPECT_EQ(note->calculated(), result);
        if (result) {
            EXPECT_EQ(document->activeEditor().selectionRange().second, 1);
        }
        page->deleteNote(note);
    }
    std::shared_ptr<NBTextNote> middle = makeNote(page);
    middle->setLumx(NewTitleLumx(QStringLiteral("1+1=")).value());
    NBLumaretDocument *document = openForTyping(*middle);
    document->activeEditor().setSelection(KnotLimitCp(document->lumaretDoc(), 0) + 2, 0);
    document->activeEditor().insert(QStringLiteral("\r"), true, true);
    EXPECT_FALSE(middle->calculated());
}

// A title note is made from its page's name, renames its page as the user
// types (a formatting change leaves the name alone) and takes a name given
// elsewhere without an undo step.
TEST_F(TextNoteTest, TheTitleNoteRenamesItsPageAndFollowsARename)
{
    std::shared_ptr<NBTitleNote> title = makeNote<NBTitleNote>(page, kNoteTypeTitle);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->frame().topLeft(), QPointF(kTitleNoteX, kTitleNoteY));
    EXPECT_EQ(title->plainTextString(), QStringLiteral("Monday"));
    QStringList renamed;
    platform::NotificationCenter::defaultCenter().addObserver(
        this, QStringLiteral("hfquilo.itemRename"), nullptr,
        [&](const platform::Notification &n) { renamed.append(n.userInfo.value(QStringLiteral("renamedItem")).toString()); });

    NBLumaretDocument *document = openForTyping(*title);
    typeAtEnd(*document, QStringLiteral(" notes"));
    EXPECT_EQ(page->name(), QStringLiteral("Monday notes"));
    EXPECT_FALSE(renamed.isEmpty());
    EXPECT_EQ(renamed.value(0), page->guid());

    page->setName(QStringLiteral("Kept"));
    document->activeEditor().setSelection(KnotLimitCp(document->lumaretDoc(), 0), 3);
    document->applyCharacterFormat(document->activeEditor().pane(), QStringLiteral("bold"), true);
    EXPECT_EQ(page->name(), QStringLiteral("Kept"));

    title->setFromTemplate(true);
    page->setName(QStringLiteral("Tuesday"));
    title->externalRename(QStringLiteral("Tuesday"));
    EXPECT_EQ(title->plainTextString(), QStringLiteral("Tuesday"));
    EXPECT_EQ(page->name(), QStringLiteral("Tuesday"));
    EXPECT_FALSE(title->fromTemplate());
    EXPECT_TRUE(title->delayedSourceUpdate());
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// A new text made from a string holds the string as given (markup and "%1"
// included) in the font asked for, else the user's default font, in the
// user's default colour; a null string gives none.
TEST_F(TextNoteTest, ANewTextFromAStringHoldsItInItsFont)
{
    EXPECT_FALSE(NBTextNote::lumxFromString(QString()));
    QFont courier(QStringLiteral("Courier"));
    courier.setPointSizeF(10.5);
    const struct {
        QString text;
        const QFont *font;
        QString family;
        int16_t quarto;
    } cases[] = {
        {QStringLiteral("Milk & <eggs> for 100%1"), nullptr, QStringLiteral("Helvetica"), 48},
        {QStringLiteral("Plain"), &courier, QStringLiteral("Courier"), 40},
        {QStringLiteral(""), nullptr, QStringLiteral("Helvetica"), 48},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const std::optional<QString> lumx = NBTextNote::lumxFromString(c.text, c.font);
        ASSERT_TRUE(lumx);
        std::shared_ptr<NBTextNote> note = makeNote(page);
        note->setLumx(*lumx);
        NBLumaretDocument *document = note->instantiateDocument();
        ASSERT_TRUE(document);
        EXPECT_EQ(Lines(note->plainTextString()), c.text);
        PropertyRecord record{};
        FetchCharProps(document->lumaretDoc(), KnotLimitCp(document->lumaretDoc(), 0), nullptr, &record);
        EXPECT_EQ(record.props.charProps.quarto, c.quarto);
        EXPECT_EQ(record.props.charProps.fontIndex, uint16_t(IndexOfFont(c.family)));
        EXPECT_EQ(record.props.charProps.textKolor, ModelSettings().defaultColor());
        page->deleteNote(note);
    }
}

// A word ignored in one note goes to its notebook's list, which the notebook
// saves and the other notes' documents take over at once.
TEST_F(TextNoteTest, AWordIgnoredInASingleNoteIsIgnoredInItsWholeNotebook)
{
    std::shared_ptr<NBTextNote> first = makeNote(page);
    std::shared_ptr<NBTextNote> second = makeNote(page);
    first->setLumx(NewTitleLumx(QStringLiteral("so teh")).value());
    second->setLumx(NewTitleLumx(QStringLiteral("and teh")).value());
    NBLumaretDocument *typed = openForTyping(*first);
    NBLumaretDocument *other = openForTyping(*second);
    ASSERT_TRUE(typed && other);
    notebook->setDirty(false);

    typed->rememberWord(QStringLiteral("teh"));
    EXPECT_EQ(notebook->localDictionary(), QStringList{"teh"});
    EXPECT_TRUE(notebook->dirty());
    EXPECT_EQ(other->localDictionary(), QStringList{"teh"});
}

// An automatic correction changes the note's text as typing does.
TEST_F(TextNoteTest, AnAutomaticCorrectionReachesTheNote)
{
    std::shared_ptr<NBTextNote> note = makeNote(page);
    note->setLumx(NewTitleLumx(QStringLiteral("so teh cat")).value());
    NBLumaretDocument *document = openForTyping(*note);
    ASSERT_TRUE(document);
    note->setDirty(false);
    LumaretDoc *engine = document->lumaretDoc();
    const auto first = int32_t(RawTextString(engine, 0, engine->userLength).indexOf(QStringLiteral("teh")));
    ASSERT_GT(first, 0);
    document->autoCorrect({engine, first, first + 3}, QStringLiteral("the"));
    EXPECT_EQ(note->plainTextString(), QStringLiteral("so the cat"));
    EXPECT_TRUE(note->dirty());
    EXPECT_TRUE(document->backgroundChanges());
}

// The zidir of a page as one document: the page's bookmark, then per note in
// reading order its bookmark, its text and one empty paragraph.
TEST_F(TextNoteTest, APageBecomesOneDocumentInReadingOrder)
{
    const auto note = [this](const QRectF &frame, const QString &text) {
        std::shared_ptr<NBTextNote> made = makeNote(page);
        made->setFrame(frame);
        made->setLumx(NBTextNote::lumxFromString(text).value());
        return made;
    };
    const auto right = note(QRectF(300, 80, 100, 40), QStringLiteral("Right"));
    const auto below = note(QRectF(10, 300, 100, 40), QStringLiteral("Below"));
    const auto left = note(QRectF(10, 100, 100, 40), QStringLiteral("Left"));
    const std::unique_ptr<NBLumaretDocument> document = CreateDocumentForPage(page, true);
    ASSERT_TRUE(document);
    LumaretDoc *doc = document->lumaretDoc();
    const QString text = Lines(ExtractPlainText(DocRange{doc, 0, doc->userLength}, false));
    EXPECT_LT(text.indexOf(QStringLiteral("Left")), text.indexOf(QStringLiteral("Right"))) << text.toStdString();
    EXPECT_LT(text.indexOf(QStringLiteral("Right")), text.indexOf(QStringLiteral("Below"))) << text.toStdString();
    QStringList bookmarks;
    for (uint32_t index = 0; BookmarkGuid(doc, index) != QString(); ++index)
        bookmarks.append(BookmarkGuid(doc, index));
    EXPECT_EQ(bookmarks, (QStringList{page->guid(), left->guid(), right->guid(), below->guid()}));

    const std::unique_ptr<NBLumaretDocument> plain = CreateDocumentForPage(page, false);
    ASSERT_TRUE(plain);
    EXPECT_EQ(BookmarkGuid(plain->lumaretDoc(), 0), QString());
}

// A note's border as the paragraph border of what it put in the document.
TEST_F(TextNoteTest, NoteBordersBecomeParagraphBorders)
{
    const Kolor red{200, 0, 0, 100};
    const Kolor back{250, 240, 200, 100};
    const auto border = [red](int32_t type, float width, Kolor background) {
        BorderSpec made{};
        made.borderType = type;
        made.lineWidth = width;
        made.lineKolor = red;
        made.innerKolor = red;
        made.backKolor = background;
        return made;
    };
    const struct {
        const char *what;
        BorderSpec border;
        int32_t kind, lineStyle, width;
        Kolor background;
    } cases[] = {
        {"single, 0.75 points", border(2, 0.75f, kNoKolor), 7, 0, 9525, Kolor{}},
        {"1.3 points, in single precision", border(2, 1.3f, kNoKolor), 7, 0, 16510, Kolor{}},
        {"none with a visible background", border(1, 0, back), 7, -1, 0, back},
        {"kind 0 gives nothing", border(0, 2, back), 0, 0, 0, Kolor{}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::shared_ptr<NBTextNote> made = makeNote(page);
        made->setLumx(NBTextNote::lumxFromString(QStringLiteral("Bordered")).value());
        made->setBorderSpec(c.border);
        std::vector<std::shared_ptr<NBNote>> notes = {made};
        const std::unique_ptr<NBLumaretDocument> document = CreateDocumentForZidir(page, notes, false, true);
        ASSERT_TRUE(document);
        PropertyRecord record{};
        FetchMainTextParaProps(document->lumaretDoc(), KnotLimitCp(document->lumaretDoc(), 0), nullptr, &record);
        const BorderInfo &border = record.props.paraProps.borderInfo;
        EXPECT_EQ(border.borderKind, c.kind);
        if (c.kind != 0) {
            EXPECT_EQ(border.lineStyle, c.lineStyle);
            EXPECT_EQ(border.lineWidth, c.width);
            if (KolorIsValid(c.border.backKolor))
                EXPECT_EQ(border.backgroundKolor, c.background);
        }
        page->deleteNote(made);
    }
}
