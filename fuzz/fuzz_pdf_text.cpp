// Feeds any bytes to the PDF reader and reads the text of the first pages of
// what opens: every character has a box, a point finds a character of the
// page or none, and a selection of the whole text reads back as that text.

#include "BWPDFPage.h"
#include "BWPDFText.h"
#include "FuzzSupport.h"

#include <algorithm>
#include <cstdint>

namespace {

// Text is read from this many pages, to keep each run short.
constexpr int kPagesRead = 3;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QuietLog();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::shared_ptr<BWPDFDocument> document = BWPDFDocument::open(bytes);
    if (!document)
        return 0;
    for (int page = 0; page < std::min(kPagesRead, document->pageCount()); ++page) {
        const BWPDFPageText &text = document->pageText(page);
        Check(text.boxes.size() == size_t(text.text.size()));
        if (text.text.isEmpty())
            continue;
        const int32_t found = text.characterIndexAtPoint(text.boxes.front().center());
        Check(found >= -1 && found < text.characterCount());
        const BWPDFSelection all = BWPDFSelection::forRange(document, page, {0, text.characterCount()});
        Check(all.string() == text.text);
        // Ranges beyond the text are cut to it.
        Check(BWPDFSelection::forRange(document, page, {text.characterCount(), 5}).pages().empty());
    }
    return 0;
}
