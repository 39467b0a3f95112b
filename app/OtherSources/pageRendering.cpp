#include "OtherSources/pageRendering.h"

#include "BWImage.h"
#include "Model/NBNote.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Views/NBNoteView.h"
#include "Views/NBPrintOperation.h"
#include "Views/NBPrintView.h"
#include "bwLog.h"

#include <cmath>
#include <exception>

namespace {

NBNotebook *NotebookOf(NBPage &page)
{
    return dynamic_cast<NBNotebook *>(page.notebook());
}

// At most the limit; a length that is no number is the limit.
double Limited(double length)
{
    const float single = float(length);
    return std::isnan(single) ? kPagePdfLimit : std::min(double(single), kPagePdfLimit);
}

class CoverPictures : public NBCoverPictureMaker
{
public:
    QImage pictureOfPage(const std::shared_ptr<NBPage> &page) override
    {
        const std::unique_ptr<BWImage> image = BWImage::initWithData(PdfDataForPage(page, true));
        return image ? image->bitmap() : QImage();
    }
};

} // namespace

void InstallCoverPictures()
{
    static CoverPictures pictures;
    SetCoverPictureMaker(&pictures);
}

QByteArray PdfDataForPage(const std::shared_ptr<NBPage> &page, bool limitSize)
{
    if (!page)
        return QByteArray();
    try {
        NBPrintView view(NotebookOf(*page));
        view.setExportPage(page);
        view.knowsPageRange();
        view.setSuppressFooter(true);
        QRectF sheet = view.rectForPage(1);
        if (limitSize)
            sheet.setSize(QSizeF(Limited(sheet.width()), Limited(sheet.height())));
        return PdfDataInsideRect(view, sheet);
    } catch (...) {
        LogException(std::current_exception(), QStringLiteral("PdfDataForPage extract failed"));
        return QByteArray();
    }
}

std::unique_ptr<BWImage> CreateImageOfZidir(const std::shared_ptr<NBPage> &page, const QSet<QString> *guids,
                                            QRectF *area)
{
    QRectF chosen;
    std::unique_ptr<BWImage> image;
    if (page) {
        try {
            NBPrintView view(NotebookOf(*page));
            view.setExportPage(page);
            view.setZidirOnly(true);
            view.knowsPageRange();
            view.setSuppressFooter(true);
            for (const std::shared_ptr<NBNote> &note : page->notes())
                note->setExportToImage(guids ? guids->contains(note->guid()) : note->isSelected());
            chosen = view.chosenZidirFrame();
            if (!chosen.isEmpty()) {
                // The casing around each note is no part of the picture.
                chosen.adjust(NBNoteView::kCasingLeft, NBNoteView::kCasingTop, -NBNoteView::kCasingRight,
                              -NBNoteView::kCasingBottom);
                const QByteArray pdf = PdfDataInsideRect(view, chosen);
                if (!pdf.isEmpty())
                    image = BWImage::initWithData(pdf);
            }
        } catch (...) {
            LogException(std::current_exception(), QStringLiteral("CreateImageOfZidir extract failed"));
            image.reset();
        }
    }
    if (area)
        *area = chosen;
    return image;
}
