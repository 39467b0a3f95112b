/*
 * Builds one made-up notebook as bytes in memory and hands it out either as a single compound file
 * or as a folder on disk. Note, Page and Section nest XML text from the inside out, PlansSection
 * and SecretSection fill them, and Items gathers the results with pictures, sound and PDF bytes in
 * one map from path to bytes. CompoundFile turns that map into a tree, while WriteVersion1Folder
 * writes it as real files. GUIDs tie the parts together: the XML names a GUID and Items stores the
 * bytes under the same one, so both must change together. WriteOutsideFiles supplies what notes
 * name with "~", so its home must be the one the reader resolves "~" to.
 */
#pragma once

#include "../Plugins/CompoundFixture.h"
#include "Model/NBPasswordScheme.h"
#include "TestFiles.h"
#include "bwPropertyList.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <QVariantMap>

#include <map>

// Old notebooks made here, since no program of ours writes their formats:
// a version-2 compound file and a version-1 folder of the same notebook. It
// has a table of contents, two sections (the second protected by a
// password, its text note's RTF enciphered in an "rtf_pp" item), a note of
// every kind (RTF text with a picture reference, a version-1 table with
// colours, image and check columns and a bold red cell, outside files with a
// preview, audio in "Media" and at "~"), and the old previews. Outside files lie below "~/Outside",
// which the tests make in their own home folder (outsideFiles below).

namespace oldnotebook {

// This GUID stands in the table of contents, in the notebook element of both sections, in the name
// of the ".root" item and as the name of the compound file's root.
inline const QString kNotebookGuid = QStringLiteral("0D0E0F10-1111-4222-8333-444455556666");
inline const QString kPlansSection = QStringLiteral("5EC00001-0000-4000-8000-000000000001");
inline const QString kSecretSection = QStringLiteral("5EC00002-0000-4000-8000-000000000002");
inline const QString kSecretPassword = QStringLiteral("hush");
// The RTF of the first text note refers to this picture, and Items stores its bytes under the same
// GUID with ".png" added.
inline const QString kTextPictureGuid = QStringLiteral("D0000001-0000-4000-8000-000000000001");
inline const QString kSecretTextGuid = QStringLiteral("D0000002-0000-4000-8000-000000000002");
inline const QString kCellPictureGuid = QStringLiteral("D0000003-0000-4000-8000-000000000003");
inline const QString kTableGuid = QStringLiteral("D0000004-0000-4000-8000-000000000004");
inline const QString kTextGuid = QStringLiteral("D0000005-0000-4000-8000-000000000005");
inline const QString kTableNoteGuid = QStringLiteral("A0000007-0000-4000-8000-000000000007");

// A small picture in the format ("PNG", "JPG").
inline QByteArray Picture(const char *format, QRgb colour)
{
    // RGB32 has no transparency, so the same image can be written as PNG or as JPG.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A short silent WAV recording: 16-bit mono, 8 kHz, 800 samples.
inline QByteArray Recording()
{
    // At 8000 samples a second this is a tenth of a second, and at two bytes a sample 1600 bytes
    // of sound.
    const uint32_t samples = 800;
    QByteArray bytes("RIFF");
    // Appends the lowest byte first, as WAV wants its numbers: put(8000, 4) adds 40 1F 00 00 in
    // hexadecimal.
    const auto put = [&](uint32_t value, int width) {
        for (int byte = 0; byte < width; ++byte)
            bytes += char(uint8_t(value >> (8 * byte)));
    };
    // The RIFF size counts what follows this field: 4 bytes for "WAVE", 24 for the format chunk, 8
    // for the head of the data chunk, together 36, and then the 1600 bytes of sound, so 1636.
    put(36 + samples * 2, 4);
    bytes += "WAVEfmt ";
    // The format chunk holds 16 bytes: PCM, one channel, 8000 samples a second, 16000 bytes a
    // second (8000 times 2), 2 bytes a frame and 16 bits a sample. A change to one of these must
    // be carried through to the others.
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(8000, 4);
    put(16000, 4);
    put(2, 2);
    put(16, 2);
    bytes += "data";
    put(samples * 2, 4);
    return bytes + QByteArray(int(samples * 2), '\0');
}

// A PDF of one empty page.
inline QByteArray OnePagePdf()
{
    // An object's number is its place here plus one, and the references "2 0 R" and "3 0 R" rely
    // on this order.
    const QByteArray objects[] = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] >>"};
    QByteArray pdf("%PDF-1.4\n");
    // The table covers entries 0 to 3, the first being the fixed head of the free list. An entry
    // must be exactly 20 bytes long, which is why a space stands before the line break.
    QByteArray xref = "xref\n0 4\n0000000000 65535 f \n";
    for (int index = 0; index < 3; ++index) {
        // The offset is taken before the object is appended, so that it points at the object's
        // first byte. The header is 9 bytes long, so the first entry reads 0000000009.
        xref += QByteArray::number(pdf.size()).rightJustified(10, '0') + " 00000 n \n";
        pdf += QByteArray::number(index + 1) + " 0 obj\n" + objects[index] + "\nendobj\n";
    }
    // At this point pdf holds the header and the objects, so its size is the position where the
    // cross-reference table will begin, which startxref must give.
    const QByteArray start = QByteArray::number(pdf.size());
    return pdf + xref + "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + start + "\n%%EOF\n";
}

// The ampersand goes first: were it replaced last, the "&lt;" made from "<" would become
// "&amp;lt;". The text comes by value, so the caller's string stays as it was.
inline QString Escaped(QString text)
{
    return text.replace(u'&', QStringLiteral("&amp;")).replace(u'<', QStringLiteral("&lt;")).replace(u'>', QStringLiteral("&gt;"));
}

// The data goes in as ready XML, so callers escape text beforehand. It is also filled in last, so
// a "%1" inside it is not taken for a placeholder. The top is the second number of the frame,
// which keeps the notes of a page below one another.
inline QString Note(const QString &guid, const QString &type, const QString &data, int top)
{
    return QStringLiteral("\t\t\t\t<note id=\"%1\">\n\t\t\t\t\t<type>%2</type>\n"
                          "\t\t\t\t\t<frame>45 %3 300 80</frame>\n%4\t\t\t\t</note>\n")
        .arg(guid, type)
        .arg(top)
        .arg(data);
}

// The three values go in with one arg call, which does not look for placeholders in what it has
// just inserted, so the notes may contain a percent sign and a digit.
inline QString Page(const QString &guid, const QString &name, const QString &notes)
{
    return QStringLiteral("\t\t<page id=\"%1\">\n\t\t\t<title>%2</title>\n\t\t\t<zidir>\n%3\t\t\t</zidir>\n\t\t</page>\n")
        .arg(guid, name, notes);
}

// The inner text is ready XML that lands between the notebook's GUID and the pages: the file list
// for the first section, the password for the second.
inline QString Section(const QString &guid, const QString &name, const QString &inner, const QString &pages)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<section version=\"4\" id=\"%1\">\n"
                          "\t<name>%2</name>\n\t<notebook>%3</notebook>\n%4\t<pages>\n%5\t</pages>\n</section>\n")
        .arg(guid, name, kNotebookGuid, inner, pages);
}

// RTF kept inside the XML is escaped here. The braces and backslashes of RTF need no escaping in
// XML.
inline QString RtfData(const QString &guid, const QString &rtf)
{
    return QStringLiteral("\t\t\t\t\t<data id=\"%1\"><rtf>%2</rtf></data>\n").arg(guid, Escaped(rtf));
}

// The first section: every kind of note on two pages (the table only in a
// version-1 notebook, whose format had them).
inline QString PlansSection(bool version1)
{
    // One arg call fills both places of %1, so the reference reads as a folder and a file of the
    // same GUID, while Items keeps the picture at the notebook's top level.
    const QString textRtf = QStringLiteral(
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Helvetica;}}\\f0\\fs24 Plans with {\\b bold} text "
        "{\\pict\\lumrrespic\\lumrfitpic{\\*\\lumrref %1/%1.png}} here.\\par}")
                                .arg(kTextPictureGuid);
    QString first;
    first += Note(QStringLiteral("A0000001-0000-4000-8000-000000000001"), QStringLiteral("text"),
                  RtfData(kTextGuid, textRtf), 20);
    first += Note(QStringLiteral("A0000002-0000-4000-8000-000000000002"), QStringLiteral("title"),
                  RtfData(QStringLiteral("D0000006-0000-4000-8000-000000000006"),
                          QStringLiteral("{\\rtf1\\ansi\\f0 Old Title\\par}")),
                  110);
    first += Note(QStringLiteral("A0000003-0000-4000-8000-000000000003"), QStringLiteral("image"),
                  QStringLiteral("\t\t\t\t\t<data id=\"D0000007-0000-4000-8000-000000000007\" "
                                 "file=\"Media/D0000007-0000-4000-8000-000000000007.png\"></data>\n"),
                  200);
    // The address is escaped by hand, since Note does not do it: a reader gets "a?b=1&c=2".
    first += Note(QStringLiteral("A0000004-0000-4000-8000-000000000004"), QStringLiteral("link"),
                  QStringLiteral("\t\t\t\t\t<data link=\"https://example.org/a?b=1&amp;c=2\" size=\"12\"/>\n"), 290);
    first += Note(QStringLiteral("A0000005-0000-4000-8000-000000000005"), QStringLiteral("drawing"),
                  QStringLiteral("\t\t\t\t\t<data id=\"D0000008-0000-4000-8000-000000000008\"><drawing>"
                                 "<line>0 0 40 40</line></drawing></data>\n"),
                  380);
    first += Note(QStringLiteral("A0000006-0000-4000-8000-000000000006"), QStringLiteral("file"),
                  QStringLiteral("\t\t\t\t\t<data id=\"D0000009-0000-4000-8000-000000000009\" "
                                 "file=\"~/Outside/report.txt\"><preview>D000000A-0000-4000-8000-00000000000A.jpg"
                                 "</preview><modified>1200</modified></data>\n"),
                  470);
    QString second;
    // The data names no file. Its bytes are the item called after the data's GUID with ".pdf"
    // added.
    second += Note(QStringLiteral("A0000008-0000-4000-8000-000000000008"), QStringLiteral("pdf"),
                   QStringLiteral("\t\t\t\t\t<data id=\"D000000B-0000-4000-8000-00000000000B\"></data>\n"), 20);
    second += Note(QStringLiteral("A0000009-0000-4000-8000-000000000009"), QStringLiteral("web"),
                   QStringLiteral("\t\t\t\t\t<data id=\"D000000C-0000-4000-8000-00000000000C\" "
                                  "file=\"~/Outside/page.html\"></data>\n"),
                   110);
    // The file is named without a folder, while Items stores the recording below "Media", so a
    // reader has to look there too.
    second += Note(QStringLiteral("A000000A-0000-4000-8000-00000000000A"), QStringLiteral("audio"),
                   QStringLiteral("\t\t\t\t\t<data id=\"D000000D-0000-4000-8000-00000000000D\" "
                                  "file=\"D000000D-0000-4000-8000-00000000000D.wav\"></data>\n"),
                   200);
    second += Note(QStringLiteral("A000000B-0000-4000-8000-00000000000B"), QStringLiteral("video"),
                   QStringLiteral("\t\t\t\t\t<data id=\"D000000E-0000-4000-8000-00000000000E\" "
                                  "file=\"~/Music/talk.wav\"></data>\n"),
                   290);
    QString files;
    if (version1) {
        // The widths add up to 100. The first row has a red bold text, a picture and a set check;
        // the second has plain text, an empty picture cell and a cleared check. The cells' RTF
        // goes in unescaped, so it must stay free of "&" and "<".
        const QString table = QStringLiteral(
            "\t\t\t\t\t<table id=\"%1\"><columnCount>3</columnCount><rowCount>2</rowCount><borders>1</borders>"
            "<spacingX>200</spacingX><color>{255, 240, 200}</color><gridColor>{0, 0, 255}</gridColor><columns>"
            "<column><width>50</width><name>Item</name><columnType>text</columnType></column>"
            "<column><width>30</width><name>Picture</name><columnType>image</columnType></column>"
            "<column><width>20</width><name>Done</name><columnType>check</columnType></column>"
            "</columns><rows>"
            "<row><cell><data id=\"C1\"/><rtf>{\\rtf1\\ansi{\\colortbl;\\red200\\green0\\blue0;}"
            "{\\b\\cf1 Apples}\\par}</rtf></cell>"
            "<cell><data id=\"%2\" file=\"~/Outside/cell.png\"/></cell><cell><check>1</check></cell></row>"
            "<row><cell><data id=\"C2\"/><rtf>{\\rtf1\\ansi Pears\\par}</rtf></cell><cell/>"
            "<cell><check>0</check></cell></row>"
            "</rows></table>\n")
                                  .arg(kTableGuid, kCellPictureGuid);
        second += Note(kTableNoteGuid, QStringLiteral("table"), table, 380);
        // Both entries come out with the same GUID and path, so a reader of this list meets a
        // duplicate.
        files = QStringLiteral("\t<files>\n\t\t<file id=\"%1\" path=\"~/Outside/cell.png\"><alias/></file>\n"
                               "\t\t<file id=\"%1\" path=\"~/Outside/cell.png\"><alias/></file>\n\t</files>\n")
                    .arg(kCellPictureGuid);
    }
    return Section(kPlansSection, QStringLiteral("Plans"), files,
                   Page(QStringLiteral("B0000001-0000-4000-8000-000000000001"), QStringLiteral("First"), first) +
                       Page(QStringLiteral("B0000002-0000-4000-8000-000000000002"), QStringLiteral("Second"),
                            second));
}

// The section's password element and the enciphered RTF item both start from this hash, so the
// password that opens the section also deciphers its note.
inline QString SecretHash()
{
    return HashPassword(kSecretPassword).value_or(QString());
}

// The second section: protected, with a text note whose RTF is its own
// enciphered item.
inline QString SecretSection()
{
    // What is stored is the hash, itself enciphered, and not the password.
    const QString password = QStringLiteral("\t<ev>1</ev>\n\t<password>%1</password>\n")
                                 .arg(EncipherStoredHash(SecretHash()).value_or(QString()));
    // The data element is empty but for its GUID, which leads to the ".rtf_pp" item that holds the
    // text.
    return Section(kSecretSection, QStringLiteral("Secret"), password,
                   Page(QStringLiteral("B0000003-0000-4000-8000-000000000003"), QStringLiteral("Hidden"),
                        Note(QStringLiteral("A000000C-0000-4000-8000-00000000000C"), QStringLiteral("text"),
                             QStringLiteral("\t\t\t\t\t<data id=\"%1\"></data>\n").arg(kSecretTextGuid), 20)));
}

// The sections are listed by GUID, and the same GUIDs name their ".zidir_section" items.
inline QByteArray Toc()
{
    const QVariantMap toc{
        {QStringLiteral("id"), kNotebookGuid},
        {QStringLiteral("name"), QStringLiteral("Old Work")},
        {QStringLiteral("sections"), QVariantList{kPlansSection, kSecretSection}},
        {QStringLiteral("lastSave"), qint64(1'300'000'000)},
        {QStringLiteral("spelling"), QVariantList{QStringLiteral("quilo")}},
        {QStringLiteral("expanded"), QVariantMap{{kPlansSection, 1}}},
        {QStringLiteral("unknownKey"), QStringLiteral("dropped")},
    };
    return NewPropertyListData(toc).value_or(QByteArray());
}

// The notebook's items by their path inside the notebook.
inline std::map<QString, QByteArray> Items(bool version1)
{
    // The map is ordered by path, so both formats receive their items in the same order whatever
    // the order of the lines below.
    std::map<QString, QByteArray> items;
    items[QStringLiteral("toc.plist")] = Toc();
    items[u'.' + kNotebookGuid + QStringLiteral(".root")] = QByteArray();
    items[kPlansSection + QStringLiteral(".zidir_section")] = PlansSection(version1).toUtf8();
    items[kSecretSection + QStringLiteral(".zidir_section")] = SecretSection().toUtf8();
    // This neighbour differs from the real section by a tilde in its name and holds an empty
    // section, so reading it by mistake would lose the hidden page.
    items[kSecretSection + QStringLiteral(".zidir_section~")] = QByteArray("<section/>");
    items[kSecretTextGuid + QStringLiteral(".rtf_pp")] =
        EncipherWithHash(QStringLiteral("{\\rtf1\\ansi\\f0 Secret words\\par}"), SecretHash()).value_or(QString()).toUtf8();
    // The pictures here and in OutsideFiles differ in colour, so a mix-up of two of them can be
    // seen.
    items[kTextPictureGuid + QStringLiteral(".png")] = Picture("PNG", qRgb(200, 30, 30));
    items[QStringLiteral("Media/D0000007-0000-4000-8000-000000000007.png")] = Picture("PNG", qRgb(30, 200, 30));
    items[QStringLiteral("D000000A-0000-4000-8000-00000000000A.jpg")] = Picture("JPG", qRgb(30, 30, 200));
    items[QStringLiteral("D000000B-0000-4000-8000-00000000000B.pdf")] = OnePagePdf();
    items[QStringLiteral("Media/D000000D-0000-4000-8000-00000000000D.wav")] = Recording();
    items[QStringLiteral("QuickLook/Preview.jpg")] = Picture("JPG", qRgb(250, 250, 0));
    items[QStringLiteral("QuickLook/Thumbnail.jpg")] = Picture("JPG", qRgb(0, 250, 250));
    return items;
}

// The outside files the notebook names, below the home folder.
inline std::map<QString, QByteArray> OutsideFiles()
{
    // The paths are relative to the home folder: "Outside/report.txt" is what the file note calls
    // "~/Outside/report.txt".
    return {{QStringLiteral("Outside/report.txt"), QByteArray("report\n")},
            {QStringLiteral("Outside/page.html"), QByteArray("<html><body>page</body></html>\n")},
            {QStringLiteral("Outside/cell.png"), Picture("PNG", qRgb(10, 10, 10))},
            {QStringLiteral("Music/talk.wav"), Recording()}};
}

inline bool WriteOutsideFiles(const QString &home)
{
    // The parent folder is made before the file. The first failure ends the loop and leaves the
    // files written so far in place.
    for (const auto &[path, bytes] : OutsideFiles()) {
        const QString full = QDir(home).filePath(path);
        if (!QDir().mkpath(QFileInfo(full).absolutePath()) || !WriteTestFile(full, bytes))
            return false;
    }
    return true;
}

// The version-2 file: a tree of folders and items, string 0 the notebook's
// GUID.
inline QByteArray CompoundFile()
{
    // An item without a value is a folder, and one with a value holds data, even when that is
    // empty, as for the ".root" item.
    compound::Item root{kNotebookGuid.toUtf8(), std::nullopt};
    for (const auto &[path, bytes] : Items(false)) {
        compound::Item *folder = &root;
        const QStringList parts = path.split(u'/');
        // Walks the folders of the path and stops before its last part: "Media/x.png" takes one
        // step, "toc.plist" none.
        for (qsizetype part = 0; part + 1 < parts.size(); ++part) {
            auto found = std::find_if(folder->children.begin(), folder->children.end(),
                                      [&](const compound::Item &child) { return child.name == parts[part].toUtf8(); });
            if (found == folder->children.end()) {
                folder->children.push_back({parts[part].toUtf8(), std::nullopt});
                // Appending may move the children and make the old iterator invalid, so it is
                // taken anew from the end.
                found = folder->children.end() - 1;
            }
            folder = &*found;
        }
        folder->children.push_back({parts.last().toUtf8(), bytes});
    }
    return compound::Build(root).bytes;
}

inline bool WriteVersion1Folder(const QString &folder)
{
    // Compared with the compound file, the Plans section here also has the table note and the file
    // list; the remaining items are made the same way.
    for (const auto &[path, bytes] : Items(true)) {
        const QString full = QDir(folder).filePath(path);
        if (!QDir().mkpath(QFileInfo(full).absolutePath()) || !WriteTestFile(full, bytes))
            return false;
    }
    return true;
}

} // namespace oldnotebook
