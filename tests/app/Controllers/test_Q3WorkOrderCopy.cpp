/*
 * Copies an outside file into a notebook file through a work order and changes the source between
 * the two steps that matter. Setting the path fixes the length in the order's locator, and
 * executing the order does the copy. An untouched source must arrive byte for byte, while a grown,
 * shortened or emptied one must fail the order and leave no file data in the target.
 */
#include "BWFileReaderWriter.h"
#include "Controllers/Q3WorkOrder.h"
#include "Core/Q3DB.h"
#include "TestFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

// An outside file copied into the notebook file is stored with the length
// its element was sized for, or not at all: one whose size changed between
// the sizing and the copy is being written by someone else.

namespace Q3WorkOrderCopyTests {

TEST(Q3WorkOrderCopy, AFileWhoseSizeChangedSinceTheOrderWasMadeIsRefused)
{
    const QByteArray original(10'000, 'a');
    const struct {
        const char *title;
        std::function<bool(const QString &)> change;
        bool copied;
    } cases[] = {
        {"unchanged", [](const QString &) { return true; }, true},
        {"grown", [](const QString &path) {
             QFile file(path);
             return file.open(QIODevice::Append) && file.write(QByteArray(500, 'b')) == 500;
         }, false},
        {"cut short", [](const QString &path) { return QFile::resize(path, 4'000); }, false},
        {"emptied", [](const QString &path) { return QFile::resize(path, 0); }, false},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.title);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString source = folder.filePath(QStringLiteral("Recording.numbers"));
        const QString target = folder.filePath(QStringLiteral("Target.HFquilo3"));
        ASSERT_TRUE(WriteTestFile(source, original));
        ASSERT_TRUE(WriteTestFile(target, QByteArray()));
        const std::unique_ptr<BWFileReaderWriter> writer = BWFileReaderWriter::create(target);
        ASSERT_TRUE(writer);

        Q3ElementLocator locator;
        locator.type = kQ3TypeData;
        locator.format = kQ3FormatUnknown;
        Q3WorkOrder order(QStringLiteral("0A1B2C3D-0000-4000-8000-00000000000A"), locator, 0);
        order.setFilePath(source);
        // The length has to be fixed before the source is changed. If it were measured only at
        // execution, the changed size would look like the right one and nothing would be refused.
        ASSERT_EQ(order.locator().length, uint64_t(original.size()));
        ASSERT_TRUE(test.change(source));
        order.execute(*writer);

        EXPECT_EQ(order.status(), test.copied ? Q3WorkOrder::Status::Done : Q3WorkOrder::Status::Failed);
        const QByteArray written = ReadTestFile(target).value_or(QByteArray());
        // File data starts after the fixed record and the extension bytes. A refused copy may
        // therefore leave up to this many bytes in the target, but not one more.
        const qsizetype dataStart = kQ3RecordSize + qsizetype(order.locator().extensionLength);
        if (test.copied) {
            EXPECT_EQ(written.mid(dataStart), original);
        } else {
            EXPECT_NE(order.error(), 0);
            EXPECT_LE(written.size(), dataStart) << "file data was written";
        }
    }
}

} // namespace Q3WorkOrderCopyTests
