// Feeds any bytes to the property-list reader. Whatever it accepts must be a
// property-list value that the writer takes and that reads back. Writing
// settles after one round: the first writing turns characters that XML cannot
// hold into spaces (which may make two keys one), and from then on what is
// written, read back and written again is the same text.

#include "FuzzSupport.h"
#include "bwPropertyList.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QuietLog();

    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const std::optional<QVariant> value = PropertyListFromData(bytes, &error);
    if (!value) {
        Check(!error.isEmpty());
        return 0;
    }
    Check(IsPropertyListValue(*value));
    const std::optional<QByteArray> first = NewPropertyListData(*value);
    Check(first.has_value());
    const std::optional<QVariant> firstRead = PropertyListFromData(*first, nullptr);
    Check(firstRead.has_value());
    const std::optional<QByteArray> settled = NewPropertyListData(*firstRead);
    const std::optional<QVariant> settledRead = PropertyListFromData(*settled, nullptr);
    Check(settledRead.has_value());
    Check(NewPropertyListData(*settledRead) == settled);
    return 0;
}
