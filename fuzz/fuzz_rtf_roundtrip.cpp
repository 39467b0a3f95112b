// Reads any bytes as RTF, writes what was read as RTF and reads that again:
// the second reading must succeed and give the text, its knots and every
// property the writer carries as the first gave them.

#include "FuzzGuiApplication.h"
#include "FuzzSupport.h"
#include "RtfRoundTrip.h"
#include "TestHost.h"
#include "document/document.h"
#include "properties/fontNames.h"
#include "rtf/rtfReader.h"
#include "rtf/rtfWriter.h"

#include "BWArrayCP.h"

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QuietLog();
    static TestHost host;
    static const bool started = [] {
        SetLumaretHost(&host);
        // The font table names each font's class, which is looked up.
        StartGuiApplication();
        // Font index 0 names the default font, as in a running application,
        // so that text read without a font table has a font to write.
        IndexOfFont(QString());
        return true;
    }();
    (void)started;

    LumaretDocPtr first = NewLumaretDoc(kDocMove);
    const QString rtf = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
    if (!ImportRtf(first.get(), rtf, 0, false, QString(), nullptr))
        return 0;
    const QString written = ExportRtf({first.get(), 0, first->userLength}, QString(), 0);
    LumaretDocPtr second = NewLumaretDoc(kDocMove);
    Check(ImportRtf(second.get(), written, 0, false, QString(), nullptr));
    const QString difference = RtfRoundTripDifference(first.get(), second.get(), true);
    if (!difference.isEmpty())
        std::fprintf(stderr, "round trip: %s\n%s\n", qPrintable(difference), qPrintable(written));
    Check(difference.isEmpty());
    return 0;
}
