#include "Core/internalLink.h"

#include "../Model/TextNoteFixture.h"
#include "BWArrayCP.h"
#include "BWXmlEncoder.h"
#include "Core/fileSupport.h"
#include "Model/NBLinkNote.h"
#include "OneOpenNotebook.h"
#include "links/bookmark.h"

namespace {

const QString kA = QStringLiteral("0A1B2C3D-0000-4000-8000-0000000D000A");
const QString kB = QStringLiteral("0A1B2C3D-0000-4000-8000-0000000D000B");
const QString kC = QStringLiteral("0A1B2C3D-0000-4000-8000-0000000D000C");
const QString kD = QStringLiteral("0A1B2C3D-0000-4000-8000-0000000D000D");

// The notebook "Work Log" with the section "Plans/2024" and its page
// "Monday", open, holding a text note, a title note and an audio note.
class InternalLinkTest : public TextNoteTest
{
protected:
    void SetUp() override
    {
        TextNoteTest::SetUp();
        notebook->setName(QStringLiteral("Work Log"));
        section->setName(QStringLiteral("Plans/2024"));
        text = makeNote(page);
        title = makeNote<NBTitleNote>(page, kNoteTypeTitle);
        audio = std::dynamic_pointer_cast<NBNote>(page->createNote(QString(), kNoteTypeAudio));
        open.emplace(*notebook);
    }
    void TearDown() override
    {
        open.reset();
        TextNoteTest::TearDown();
    }

    QString linkTo(const NBElement &element) { return NewLinkToElement(element).value_or(QString()); }

    std::shared_ptr<NBTextNote> text;
    std::shared_ptr<NBTitleNote> title;
    std::shared_ptr<NBNote> audio;
    std::optional<OneOpenNotebook> open;
};

struct Identified {
    int32_t type;
    QString notebookGuid, notebookName, containerGuid, targetGuid, extra;
};

Identified Identify(const QString &text)
{
    InternalLinkInfo info;
    const int32_t type = IdentifyInternalLink(text, info, false);
    return {type, info.notebookGuid, info.notebookName, info.containerGuid, info.targetGuid, info.extra};
}

bool operator==(const Identified &a, const Identified &b)
{
    return a.type == b.type && a.notebookGuid == b.notebookGuid && a.notebookName == b.notebookName
        && a.containerGuid == b.containerGuid && a.targetGuid == b.targetGuid && a.extra == b.extra;
}

void PrintTo(const Identified &i, std::ostream *out)
{
    *out << i.type << " nb=" << i.notebookGuid.toStdString() << " name=" << i.notebookName.toStdString()
         << " container=" << i.containerGuid.toStdString() << " target=" << i.targetGuid.toStdString()
         << " extra=" << i.extra.toStdString();
}

} // namespace

// A link of each depth reads back as its GUIDs: the element to show is a
// note link's page, else the element itself; the fifth field is the extra.
TEST(InternalLinks, LinksOfEachTypeReadBackAsTheirGuids)
{
    const QString name = QStringLiteral("Work Log");
    const struct {
        QString link;
        Identified expected;
    } rows[] = {
        {QStringLiteral("hfquilo://A=x"), {1, "A", "x", "A", "A", ""}},
        {"hfquilo://" + kA + "=Work%20Log", {1, kA, name, kA, kA, ""}},
        {"hfquilo://" + kA + "=Work%20Log/" + kB + "=Plans%2F2024", {2, kA, name, kB, kB, ""}},
        {"hfquilo://" + kA + "=Work%20Log/" + kB + "=S/" + kC + "=Monday", {3, kA, name, kC, kC, ""}},
        {"hfquilo://" + kA + "=Work%20Log/" + kB + "=S/" + kC + "=P/" + kD + "=%5Btext%5D",
         {4, kA, name, kC, kD, ""}},
        {"hfquilo://" + kA + "=Work%20Log/" + kB + "=S/" + kC + "=P/" + kD + "=%5Btext%5D/Agenda=%2A",
         {4, kA, name, kC, kD, "Agenda"}},
        {"hfquilo://" + kA + "=Work%20Log/" + kB + "=S/" + kC + "=P/" + kD + "=%5Baudio%5D/1250=%2A",
         {4, kA, name, kC, kD, "1250"}},
        // The scheme in any case, without "//", a last "/", an empty name.
        {"HFQUILO://" + kA + "=Work%20Log/" + kB + "=S", {2, kA, name, kB, kB, ""}},
        {"HfQuilo:" + kA + "=Work%20Log", {1, kA, name, kA, kA, ""}},
        {"hfquilo://" + kA + "=Work%20Log/" + kB + "=S/", {2, kA, name, kB, kB, ""}},
        {"hfquilo://" + kA + "=", {1, kA, "", kA, kA, ""}},
        {"hfquilo://" + kA + "=R%C3%A9sum%C3%A9", {1, kA, QStringLiteral("Résumé"), kA, kA, ""}},
        // Without any field there is nothing to point at.
        {QStringLiteral("hfquilo://"), {0, "", "", "", "", ""}},
    };
    for (const auto &row : rows)
        EXPECT_EQ(Identify(row.link), row.expected) << row.link.toStdString();
}

// Links come from other programs: anything not exactly of the link form is
// refused whole, nothing of it kept.
TEST(InternalLinks, MalformedAndHostileLinksAreRefused)
{
    LogCapture log;
    const QString nb = "hfquilo://" + kA + "=N";
    const QString longName = QString(kMaxInternalLinkLength, u'a');
    const QStringList refused = {
        nb + u'/' + kB + u'=' + longName,                            // too long
        nb + u'/' + kB + QStringLiteral("=Bad%zzName"),                // not an escape
        nb + u'/' + kB + QStringLiteral("=Cut%4"),                     // an escape cut short
        nb + u'/' + kB + QStringLiteral("=%E9t%E9"),                   // escapes that are not UTF-8
        "hfquilo://" + kA.toLower() + "=N",                            // a GUID of the wrong form
        QStringLiteral("hfquilo://{0A1B2C3D}=N"),
        nb + QStringLiteral("/../") + kB + "=S",                       // path pieces
        nb + QStringLiteral("/..%2F..=S"),
        nb + u'/' + kB + QStringLiteral("=S//") + kC + "=P",
        nb + QStringLiteral("/stray"),
        nb + QStringLiteral("/=S"),
        nb + u'/' + kB + "=S/" + kC + "=P/" + kD + "=N/E=%2A/F=%2A",   // six fields
        nb + u'/' + kB + "=S/" + kC + "=P/" + kD + "=N/Agenda=%2",     // a fifth field with a bad escape
        "hfquilo://!_local_.%2Fa.b.." + nb.mid(10),                    // a locator prefix without end
    };
    for (const QString &link : refused) {
        InternalLinkInfo info;
        info.notebookGuid = QStringLiteral("stale");
        EXPECT_EQ(IdentifyInternalLink(link, info, true), 0) << link.left(120).toStdString();
        EXPECT_TRUE(info.notebookGuid.isEmpty() && info.targetGuid.isEmpty() && !info.locator)
            << link.left(120).toStdString();
    }

    InternalLinkInfo info;
    EXPECT_EQ(IdentifyInternalLink(QStringLiteral("https://example.org/A=x"), info, false), 0);
    EXPECT_TRUE(log.records().join(u'\n').contains(QStringLiteral("This is not an internal link")));
}

// A locator prefix is reported to the caller as it is, never looked for on
// disk: the path keeps its "-", only the bookmark's line ends come back.
TEST(InternalLinks, ALocatorPrefixIsReportedNotFollowed)
{
    LogCapture log;
    BWFileLocator stored(QStringLiteral("/media/usb-stick/Notes-2024.HFquilo3"), kLocatorLocal);
    stored.setBookmark(QByteArray(120, '\x5a'));
    QString archive = stored.archive(false).value();
    archive.replace(u'\n', u'-');
    const QString link = "hfquilo://!" + archive + ":" + kA + "=Notes/" + kB + "=S";

    InternalLinkInfo info;
    ASSERT_EQ(IdentifyInternalLink(link, info, true), 2) << log.records().join(u'\n').toStdString();
    ASSERT_TRUE(info.locator);
    EXPECT_EQ(info.locator->path(), stored.path());
    EXPECT_EQ(info.locator->bookmark(), stored.bookmark());
    EXPECT_EQ(info.notebookGuid, kA);

    InternalLinkInfo without;
    EXPECT_EQ(IdentifyInternalLink(link, without, false), 2);
    EXPECT_FALSE(without.locator);

    // Asked for, a locator that cannot be read refuses the link.
    EXPECT_EQ(IdentifyInternalLink("hfquilo://!_nowhere_.x.y:" + kA + "=N", info, true), 0);
}

// Every level is written as GUID, "=" and its escaped name, a "/" of a name
// as "%2F"; each link reads back to the GUIDs of its elements.
TEST_F(InternalLinkTest, LinksNameEveryLevelByGuidAndEscapedName)
{
    const QString nb = notebook->guid() + QStringLiteral("=Work%20Log");
    const QString sec = nb + u'/' + section->guid() + QStringLiteral("=Plans%2F2024");
    const QString pg = sec + u'/' + page->guid() + QStringLiteral("=Monday");
    const struct {
        const NBElement &element;
        QString link;
        int32_t type;
        QString container;
    } rows[] = {
        {*notebook, "hfquilo://" + nb, kElementNotebook, notebook->guid()},
        {*section, "hfquilo://" + sec, kElementSection, section->guid()},
        {*page, "hfquilo://" + pg, kElementPage, page->guid()},
        {*text, "hfquilo://" + pg + u'/' + text->guid() + QStringLiteral("=%5Btext%5D"), kElementNote, page->guid()},
        {*audio, "hfquilo://" + pg + u'/' + audio->guid() + QStringLiteral("=%5Baudio%5D"), kElementNote,
         page->guid()},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(linkTo(row.element), row.link);
        EXPECT_EQ(NewLinkToElement(row.element.guid()), row.link);
        const Identified read = Identify(row.link);
        EXPECT_EQ(read, (Identified{row.type, notebook->guid(), QStringLiteral("Work Log"), row.container,
                                    row.element.guid(), ""}))
            << row.link.toStdString();
    }

    // Given GUIDs stand for the element and then each container above it.
    const QStringList guids = {kD, kC, kB, kA};
    EXPECT_EQ(NewLinkToElement(*text, &guids),
              "hfquilo://" + kA + "=Work%20Log/" + kB + "=Plans%2F2024/" + kC + "=Monday/" + kD + "=%5Btext%5D");
    EXPECT_FALSE(NewLinkToElement(QStringLiteral("0A1B2C3D-0000-4000-8000-0000000000FF")));

    // An element outside any notebook is no link.
    const std::shared_ptr<NBNote> loose = NBNote::createNote(QString(), kNoteTypeText);
    EXPECT_FALSE(NewLinkToElement(*loose));
    EXPECT_TRUE(log.records().join(u'\n').contains(QStringLiteral("Bad root of link")));
}

// Shown, a link names every level by its element's current name, or by its
// own stored name once the element is gone; its short text is what a link
// note shows.
TEST_F(InternalLinkTest, DisplayTextFollowsTheElementsNames)
{
    text->setLumx(NewTitleLumx(QStringLiteral("Budget review for the week")).value());
    NBLumaretDocument *document = openForTyping(*text);
    ASSERT_TRUE(document);
    typeAtEnd(*document, QStringLiteral("\rsecond line"));
    const QString pageLink = linkTo(*page);
    const QString textLink = linkTo(*text);
    section->setName(QStringLiteral("Plans/2025"));

    std::optional<QString> shortText;
    EXPECT_EQ(DisplayTextForInternalLink(pageLink, &shortText), QStringLiteral("Work Log/Plans/2025/Monday"));
    EXPECT_EQ(shortText, QStringLiteral("Monday"));
    EXPECT_EQ(DisplayTextForInternalLink(linkTo(*section), &shortText), QStringLiteral("Work Log/Plans/2025"));
    EXPECT_EQ(shortText, QStringLiteral("Plans/2025"));
    EXPECT_EQ(DisplayTextForInternalLink(textLink, &shortText), QStringLiteral("Work Log/Plans/2025/Monday/[text]"));
    EXPECT_EQ(shortText, QStringLiteral("Budget review for the week"));
    EXPECT_EQ(DisplayTextForInternalLink(linkTo(*title), &shortText), QStringLiteral("Work Log/Plans/2025/Monday/[title]"));
    EXPECT_EQ(shortText, QStringLiteral("Monday"));
    EXPECT_EQ(DisplayTextForInternalLink(linkTo(*notebook), &shortText), QStringLiteral("Work Log"));
    EXPECT_FALSE(shortText);

    // Elements not open show the names the link carries.
    const QString gone = "hfquilo://" + kA + "=Old%20Book/" + kB + "=Plans%2F2024";
    EXPECT_EQ(DisplayTextForInternalLink(gone, &shortText), QStringLiteral("Old Book/Plans/2024"));
    EXPECT_FALSE(shortText);

    // A link note shows the short text, else the path; other addresses unescaped.
    auto linkNote = std::dynamic_pointer_cast<NBLinkNote>(page->createNote(QString(), kNoteTypeLink));
    ASSERT_TRUE(linkNote);
    linkNote->setUrlOnly(pageLink);
    EXPECT_EQ(DisplayTextForLinkNote(*linkNote), QStringLiteral("Monday"));
    linkNote->setUrlOnly(gone);
    EXPECT_EQ(DisplayTextForLinkNote(*linkNote), QStringLiteral("Old Book/Plans/2024"));
    linkNote->setUrlOnly(QStringLiteral("https://example.org/a%20b"));
    EXPECT_EQ(DisplayTextForLinkNote(*linkNote), QStringLiteral("https://example.org/a b"));
}

// A bookmark link's short text is the line from its bookmark on, unless that
// is shorter than two characters.
TEST_F(InternalLinkTest, ABookmarkLinkShowsTheTextAfterItsBookmark)
{
    text->setLumx(NewTitleLumx(QStringLiteral("Intro")).value());
    NBLumaretDocument *document = openForTyping(*text);
    ASSERT_TRUE(document);
    typeAtEnd(*document, QStringLiteral("\rAgenda: budget, hiring\rX"));
    const QString body = RawTextString(document->lumaretDoc(), 0, document->userLength());
    document->activeEditor().setSelection(int32_t(body.indexOf(u"Agenda")), 6);
    document->activeEditor().createBookmark(QStringLiteral("Agenda"));
    document->activeEditor().setSelection(int32_t(RawTextString(document->lumaretDoc(), 0, document->userLength()).lastIndexOf(u'X')), 1);
    document->activeEditor().createBookmark(QStringLiteral("X"));
    ASSERT_EQ(document->lumaretDoc()->bookmarkKnots->count(), 2u);
    const QString agenda = BookmarkGuid(document->lumaretDoc(), 0);
    const QString single = BookmarkGuid(document->lumaretDoc(), 1);

    EXPECT_EQ(ExtractForBookmark(*text, agenda), QStringLiteral("Agenda: budget, hiring"));
    EXPECT_FALSE(ExtractForBookmark(*text, single));
    EXPECT_FALSE(ExtractForBookmark(*text, kA));

    std::optional<QString> shortText;
    DisplayTextForInternalLink(linkTo(*text) + u'/' + agenda + QStringLiteral("=%2A"), &shortText);
    EXPECT_EQ(shortText, QStringLiteral("Agenda: budget, hiring"));
    DisplayTextForInternalLink(linkTo(*text) + u'/' + single + QStringLiteral("=%2A"), &shortText);
    EXPECT_FALSE(shortText);

    // Without a document the note's stored text is read into a temporary one.
    text->ensureChangesAreSaved();
    text->setDocument(nullptr);
    EXPECT_EQ(ExtractForBookmark(*text, agenda), QStringLiteral("Agenda: budget, hiring"));
    EXPECT_FALSE(text->document());
}

// Only a Save As changes a link: one into the saved notebook is made again
// under the GUIDs the save gives its levels, its fifth field kept; links
// elsewhere and every other save keep their text.
TEST_F(InternalLinkTest, SaveAsRewritesExactlyTheLinksIntoTheNotebook)
{
    const QString toNote = linkTo(*text);
    const QString toBookmark = linkTo(*audio) + QStringLiteral("/1250=%2A");
    const QString elsewhere = "hfquilo://" + kA + "=Other/" + kB + "=S";
    const QString missing = linkTo(*notebook) + u'/' + kB + "=S";
    const QString web = QStringLiteral("https://example.org/");

    for (const int32_t mode : {kSaveModeElement, kSaveModeFull, kSaveModeZidirArchive, kSaveModePageArchive,
                               kSaveModeSectionArchive, kSaveModeUndo}) {
        SaveInfo saveInfo;
        SetupSaveInfo(saveInfo, notebook.get(), mode, true);
        saveInfo.newGuids = true;
        for (const QString &link : {toNote, toBookmark, elsewhere, missing, web})
            EXPECT_EQ(SaveLinkString(saveInfo, link), link) << mode;
    }

    SaveInfo saveInfo;
    SetupSaveInfo(saveInfo, notebook.get(), kSaveModeSaveAs, true);
    saveInfo.newGuids = true;
    const QString rewritten = SaveLinkString(saveInfo, toNote);
    const GuidMap &map = *saveInfo.guidMap;
    EXPECT_EQ(Identify(rewritten), (Identified{4, map.value(notebook->guid()), QStringLiteral("Work Log"),
                                               map.value(page->guid()), map.value(text->guid()), ""}));
    EXPECT_NE(map.value(text->guid()), text->guid());
    const QString withPosition = SaveLinkString(saveInfo, toBookmark);
    EXPECT_TRUE(withPosition.endsWith(u'/' + map.value(audio->guid()) + QStringLiteral("=%5Baudio%5D/1250=%2A")))
        << withPosition.toStdString();
    // One element, one new GUID in one save.
    EXPECT_EQ(Identify(withPosition).containerGuid, map.value(page->guid()));
    for (const QString &link : {elsewhere, missing, web})
        EXPECT_EQ(SaveLinkString(saveInfo, link), link);
}

// Written in a Save As, a link note's address and the links inside a text
// note's text point into the new file; an element save writes them as they are.
TEST_F(InternalLinkTest, SaveAsRecordsOfLinkAndTextNotesPointIntoTheNewFile)
{
    auto linkNote = std::dynamic_pointer_cast<NBLinkNote>(page->createNote(QString(), kNoteTypeLink));
    ASSERT_TRUE(linkNote);
    const QString toPage = linkTo(*page);
    const QString elsewhere = "hfquilo://" + kA + "=Other/" + kB + "=S";
    linkNote->setUrlOnly(toPage);
    text->setLumx(NewTitleLumx(QStringLiteral("See")).value());
    NBLumaretDocument *document = openForTyping(*text);
    ASSERT_TRUE(document);
    typeAtEnd(*document, QStringLiteral(" "));
    document->activeEditor().insertLink(linkTo(*title), QStringLiteral("the title"));
    typeAtEnd(*document, QStringLiteral(" and "));
    document->activeEditor().insertLink(elsewhere, QStringLiteral("the other book"));
    text->ensureChangesAreSaved();

    const auto record = [](NBNote &note, SaveInfo &saveInfo) {
        BWXmlEncoder encoder;
        EXPECT_TRUE(note.saveToXml(encoder, saveInfo));
        return encoder.xml();
    };
    SaveInfo element;
    SetupSaveInfo(element, notebook.get(), kSaveModeElement, false);
    EXPECT_TRUE(record(*linkNote, element).contains(toPage.toHtmlEscaped()));

    SaveInfo saveAs;
    SetupSaveInfo(saveAs, notebook.get(), kSaveModeSaveAs, true);
    saveAs.newGuids = true;
    const QString linkRecord = record(*linkNote, saveAs);
    const QString textRecord = record(*text, saveAs);
    const GuidMap &map = *saveAs.guidMap;
    const QString newPage = map.value(page->guid());
    ASSERT_FALSE(newPage.isEmpty());
    EXPECT_FALSE(linkRecord.contains(page->guid())) << linkRecord.toStdString();
    EXPECT_TRUE(linkRecord.contains(map.value(notebook->guid()) + QStringLiteral("=Work%20Log/")));
    EXPECT_TRUE(linkRecord.contains(newPage + QStringLiteral("=Monday\""))) << linkRecord.toStdString();
    EXPECT_TRUE(textRecord.contains(map.value(title->guid()) + QStringLiteral("=%5Btitle%5D")))
        << textRecord.toStdString();
    EXPECT_FALSE(textRecord.contains(title->guid()));
    EXPECT_TRUE(textRecord.contains(elsewhere)) << textRecord.toStdString();
}

// Copies under new GUIDs are linked through the map: the link to the
// mapped element with its own containers and the fifth field; nothing for a
// target the map or the notebook lacks.
TEST_F(InternalLinkTest, RetargetingFollowsTheGuidMap)
{
    const std::shared_ptr<NBPage> copyPage = section->createPage(QString(), QStringLiteral("Tuesday"), true);
    const std::shared_ptr<NBNote> copied = copyPage->createNote(QString(), kNoteTypeAudio);
    GuidMap map;
    map.insert(audio->guid(), copied->guid());
    map.insert(text->guid(), kD);

    EXPECT_EQ(RetargetLinkString(*notebook, map, linkTo(*audio) + QStringLiteral("/1250=%2A")),
              linkTo(*copied) + QStringLiteral("/1250=%2A"));
    EXPECT_EQ(RetargetLinkString(*notebook, map, linkTo(*audio)), linkTo(*copied));
    EXPECT_FALSE(RetargetLinkString(*notebook, map, linkTo(*text)));
    EXPECT_FALSE(RetargetLinkString(*notebook, map, linkTo(*page)));
    EXPECT_FALSE(RetargetLinkString(*notebook, map, QStringLiteral("https://example.org/")));
}
