// Feeds any bytes, read as UTF-8 HTML, through the rich-text reader into the
// attributed-text import, with pictures and the page a file brings, into a
// clip document and into a working document. Whatever the import answers, the
// document it leaves must pass the checks a reader makes before it hands a
// document over.

#include "FuzzSupport.h"
#include "TestHost.h"
#include "attributedText.h"
#include "document/document.h"
#include "lumx/lumxReadCheck.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>

// Fontconfig keeps what it reads of the font setup for the rest of the
// process: the first input that measures a font would count it as a leak.
extern "C" __attribute__((visibility("default"), used)) const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so.1\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QuietLog();
    static TestHost host;
    static const bool started = [] {
        SetLumaretHost(&host);
        // The rich-text reader measures fonts, which needs a GUI application.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_html_import";
        static char *argv[] = {name, nullptr};
        new QGuiApplication(argc, argv);
        return true;
    }();
    (void)started;

    QTextDocument html;
    html.setHtml(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)));
    const AttributedImportOptions options{.pictures = true, .attributes = DocumentAttributesOf(html)};
    for (const int32_t docType : {kDocClip, kDocMove}) {
        LumaretDocPtr document = NewLumaretDoc(docType);
        DocRange range{document.get(), document->userLength - 1, document->userLength - 1};
        ImportAttributedText(&range, html, options);
        Check(LumxDocumentIsSound(document.get()));
    }
    return 0;
}
