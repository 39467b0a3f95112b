// Feeds any bytes to the file locator's readers, as a text archive (UTF-8) and
// as a binary archive. Whatever they accept must archive again and read back.
// A binary archive settles at once; a text archive after one reading, which
// writes the home folder as "~" and expands a leading "~".

#include "BWFileLocator.h"
#include "FuzzSupport.h"

#include <cstdint>

namespace {

// The locator read back from its own text archive.
BWFileLocator Reread(const BWFileLocator &locator, bool escapeReturns)
{
    const std::optional<QString> archive = locator.archive(escapeReturns);
    Check(archive.has_value());
    const std::optional<BWFileLocator> reread = BWFileLocator::initWithArchive(*archive);
    Check(reread.has_value());
    return *reread;
}

void CheckText(const BWFileLocator &locator)
{
    for (const bool escapeReturns : {false, true}) {
        const BWFileLocator settled = Reread(locator, escapeReturns);
        Check(Reread(settled, escapeReturns).archive(escapeReturns) == settled.archive(escapeReturns));
    }
}

void CheckBinary(const BWFileLocator &locator)
{
    const QByteArray archive = locator.createBinaryArchive();
    const std::optional<BWFileLocator> reread = BWFileLocator::initWithBinaryArchive(archive);
    Check(reread.has_value());
    Check(reread->createBinaryArchive() == archive);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QuietLog();

    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const std::optional<BWFileLocator> locator = BWFileLocator::initWithArchive(QString::fromUtf8(bytes))) {
        CheckText(*locator);
        CheckBinary(*locator);
    }
    if (const std::optional<BWFileLocator> locator = BWFileLocator::initWithBinaryArchive(bytes)) {
        CheckText(*locator);
        CheckBinary(*locator);
    }
    return 0;
}
