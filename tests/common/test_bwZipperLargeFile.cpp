#include "BWUnzipper.h"
#include "Sanitizers.h"
#include "ZipFixture.h"
#include "ZipTools.h"
#include "bwZipper.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

using ZipperLargeFileTest = ZipFixture;

} // namespace

// A member past 4 GiB gets Zip64 sizes instead of sizes cut to 32 bits:
// Info-ZIP tests the archive, and our own reader streams the whole member back
// with its length and CRC-32 checked. The file is sparse, so it takes no disk,
// but deflating and inflating 5 GiB takes over a minute under the sanitizers:
// it runs in the release build only.
TEST_F(ZipperLargeFileTest, AFiveGigabyteMemberIsWrittenWithZip64Sizes)
{
    if (kBuiltWithAddressSanitizer)
        GTEST_SKIP() << "5 GiB through zlib is left to the release build";
    constexpr int64_t kSize = 5ll << 30;
    const QString big = path(QStringLiteral("big.bin"));
    {
        const int descriptor = open(QFile::encodeName(big).constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(descriptor, 0);
        ASSERT_EQ(ftruncate(descriptor, kSize), 0);
        // A few bytes of data near the end, past the 32-bit range.
        ASSERT_EQ(pwrite(descriptor, "tail", 4, kSize - 100), 4);
        close(descriptor);
    }
    const QString archive = path(QStringLiteral("big.zip"));
    ASSERT_EQ(ZipFile(m_files, big, archive), archive);

    const ToolRun test = RunToolMerged(QStringLiteral("unzip"), {QStringLiteral("-t"), archive});
    EXPECT_EQ(test.exitCode, 0) << test.output.toStdString();
    EXPECT_TRUE(test.output.contains("No errors detected")) << test.output.toStdString();

    const std::unique_ptr<BWUnzipper> reader = BWUnzipper::initWithFile(archive);
    ASSERT_TRUE(reader);
    ASSERT_EQ(reader->headerAtIndex(0)->uncompressedSize, uint64_t(kSize));
    uint64_t length = 0;
    QByteArray tail;
    EXPECT_TRUE(reader->writeFileAtIndex(0, [&](const char *bytes, size_t count) {
        if (length <= uint64_t(kSize - 100) && length + count > uint64_t(kSize - 100))
            tail = QByteArray(bytes + (kSize - 100 - length), 4);
        length += count;
        return true;
    }));
    EXPECT_EQ(length, uint64_t(kSize));
    EXPECT_EQ(tail, QByteArray("tail"));
}
