// Feeds any bytes, read as UTF-8 HTML, through the rich-text reader into the
// attributed-text import, with pictures and the page a file brings, into a
// clip document and into a working document. Whatever the import answers, the
// document it leaves must pass the checks a reader makes before it hands a
// document over.

#include "FuzzGuiApplication.h"
#include "FuzzSupport.h"
#include "TestHost.h"
#include "attributedText.h"
#include "document/document.h"
#include "lumx/lumxReadCheck.h"

#include <QTextDocument>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QuietLog();
    static TestHost host;
    static const bool started = [] {
        SetLumaretHost(&host);
        // The rich-text reader measures fonts, which needs a GUI application.
        StartGuiApplication();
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
