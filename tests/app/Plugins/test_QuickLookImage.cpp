/*
 * Takes CopyQuicklookImageData from a path to the picture's bytes and compares them with the
 * expected bytes, or with none. The extension picks the reader, so the same bytes are tried under
 * several names. In version 3 the picture is the data of the first PRVW entry; in version 2 it is
 * the file "Thumbnail.jpg" in the folder "QuickLook". The helpers build valid containers, and the
 * cases change an entry or a tree before it is written to a temporary folder.
 */
#include "CompoundFixture.h"
#include "ContainerFixture.h"
#include "QuickLookImage.h"
#include "TestFiles.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

// The picture a notebook file keeps of its cover, found by the plug-in
// readers in files of both versions made here.

namespace QuickLookImageTests {

namespace {

// Differs from kSecond so that a result shows which entry it came from. The space after \xD8 also
// ends the hex escape, which would otherwise take in the f of "first".
const QByteArray kFirst = "\xFF\xD8 first picture";
const QByteArray kSecond = "\xFF\xD8 second picture";

fixture::Element Preview(const QByteArray &data, const char *guid = "0A1B2C3D-0000-4000-8000-000000000011")
{
    return {"PRVW", "JPEG", guid, data};
}

// Two elements come before the previews, so the first preview is entry 2. The previews keep the
// order given, which decides the one that is found.
std::vector<fixture::Element> NotebookWith(const std::vector<fixture::Element> &previews)
{
    std::vector<fixture::Element> elements{
        {"NTBK", "XML ", fixture::kNotebookGuid, "<notebook/>"},
        {"PAGE", "XML ", "0A1B2C3D-0000-4000-8000-00000000000C", "<page/>"}};
    elements.insert(elements.end(), previews.begin(), previews.end());
    return elements;
}

// A notebook whose preview entry ends the given number of bytes past the
// length its prefix records (none: it ends there), in a file long enough.
QByteArray PreviewEndingPastRecordedLength(uint64_t past, QByteArray *picture = nullptr)
{
    fixture::Container container = fixture::Build(NotebookWith({Preview(kFirst)}));
    const uint64_t dataStart = container.locations[2] + 64;
    // The data starts after the element's 64-byte prefix, and this length makes it end at the
    // recorded length plus past. With past 10 the entry ends 10 bytes too far.
    const uint64_t length = container.logicalSize + past - dataStart;
    container.setEntryInteger(2, 12, length, 8);
    // The zeros put real bytes behind the recorded length, so for a past of up to 64 a refusal
    // cannot come from the file's end.
    const QByteArray bytes = container.bytes + QByteArray(64, '\0');
    // The stretched entry takes in whatever follows kFirst, so the caller needs these bytes, not
    // kFirst, to compare with.
    if (picture)
        *picture = bytes.mid(qsizetype(dataStart), qsizetype(length));
    return bytes;
}

QByteArray Compound(const compound::Item &root)
{
    return compound::Build(root).bytes;
}

} // namespace

TEST(QuickLookImage, StoredPicturesOfBothVersions)
{
    struct Case {
        const char *what;
        const char *name;
        QByteArray bytes;
        std::optional<QByteArray> picture;
    };
    const QByteArray withPreview = fixture::Build(NotebookWith({Preview(kFirst)})).bytes;
    QByteArray upToEnd;
    // Fills upToEnd as well, so it has to run before the table below copies that value.
    const QByteArray endingAtRecordedLength = PreviewEndingPastRecordedLength(0, &upToEnd);
    compound::Item lowerCase = compound::Notebook(kFirst);
    // Child 2 of the notebook is the "QuickLook" folder, with the preview first in it and the
    // thumbnail last.
    lowerCase.children[2].name = "quicklook";
    compound::Item fileFirst = compound::Notebook(kFirst);
    // A file of the right name comes first in the chain, so the search must look at the kind of
    // node and go on to the folder.
    fileFirst.children.insert(fileFirst.children.begin(), {"QuickLook", QByteArray("a file, not the folder")});
    compound::Item thumbnailOnly = compound::Notebook(kFirst);
    thumbnailOnly.children[2].children.erase(thumbnailOnly.children[2].children.begin());
    compound::Item previewOnly = compound::Notebook(kFirst);
    previewOnly.children[2].children.pop_back();
    compound::Item notUtf8 = compound::Notebook(kFirst);
    // The bytes C0 AF are an overlong form that UTF-8 forbids, so the folder has no readable name
    // to match.
    notUtf8.children[2].name = "Quick\xC0\xAFLook";
    compound::Item folderOfThatName = compound::Notebook(kFirst);
    // An item without data is a folder, so the right name now belongs to something that holds no
    // picture.
    folderOfThatName.children[2].children.back().data.reset();

    const Case cases[] = {
        {"a PRVW entry", "Notes.HFquilo3", withPreview, kFirst},
        {"two PRVW entries: the first in directory order", "Notes.HFquilo3",
         fixture::Build(NotebookWith({Preview(kSecond, "0A1B2C3D-0000-4000-8000-000000000012"), Preview(kFirst)}))
             .bytes,
         kSecond},
        {"no PRVW entry", "Notes.HFquilo3", fixture::Build(NotebookWith({})).bytes, std::nullopt},
        {"an entry ending at the recorded length", "Notes.HFquilo3", endingAtRecordedLength, upToEnd},
        {"an entry ending past the recorded length", "Notes.HFquilo3", PreviewEndingPastRecordedLength(10),
         std::nullopt},
        {"the extension in other capitals", "Notes.hfQUILO3", withPreview, kFirst},
        {"another extension", "Notes.HFquilo", withPreview, std::nullopt},
        {"no extension", "HFquilo3", withPreview, std::nullopt},
        {"a version-3 file named as version 2", "Notes.HFquilo2", withPreview, std::nullopt},
        {"a version-2 notebook", "Old.HFquilo2", Compound(compound::Notebook(kFirst)), kFirst},
        {"version 2 in other capitals", "Old.hfquilo2", Compound(compound::Notebook(kFirst)), kFirst},
        {"version 2 under another extension", "Old.zip", Compound(compound::Notebook(kFirst)), std::nullopt},
        {"only the thumbnail", "Old.HFquilo2", Compound(thumbnailOnly), kFirst},
        {"only the preview", "Old.HFquilo2", Compound(previewOnly), std::nullopt},
        {"\"quicklook\" in small letters", "Old.HFquilo2", Compound(lowerCase), std::nullopt},
        {"a file \"QuickLook\" before the folder", "Old.HFquilo2", Compound(fileFirst), kFirst},
        {"a folder name that is not UTF-8", "Old.HFquilo2", Compound(notUtf8), std::nullopt},
        {"a folder named \"Thumbnail.jpg\"", "Old.HFquilo2", Compound(folderOfThatName), std::nullopt},
    };
    QTemporaryDir folder;
    for (const Case &row : cases) {
        // The row's index serves as a subfolder, which keeps rows with the same file name apart.
        const QString path = folder.filePath(QString::number(&row - cases) + u'/' + QLatin1String(row.name));
        ASSERT_TRUE(WriteTestFile(path, row.bytes));
        EXPECT_EQ(CopyQuicklookImageData(path), row.picture) << row.what;
    }
}

// Any version number in the prefix is read, as long as the magic and the
// lengths are right.
TEST(QuickLookImage, AnyPrefixVersionIsRead)
{
    QTemporaryDir folder;
    // Runs from 0 to 0xFFFF, the ends of the 16-bit range, so a check on the version at either end
    // would show.
    for (const uint16_t version : {0, 3, 4, 5, 0xFFFF}) {
        const QString path = folder.filePath(QStringLiteral("V%1.HFquilo3").arg(version));
        const QByteArray bytes = fixture::Build(NotebookWith({Preview(kFirst)}), fixture::kNotebookGuid, version).bytes;
        ASSERT_TRUE(WriteTestFile(path, bytes));
        EXPECT_EQ(CopyQuicklookImageData(path), kFirst) << version;
    }
}

} // namespace QuickLookImageTests
