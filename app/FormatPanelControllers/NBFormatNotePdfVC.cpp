/*
 * Controls how a single selected PDF note displays its pages: zoom, fitting, layout, annotations
 * and page steps. The panel keeps no copy of this state; pdfView looks up the live view for each
 * action, and selectionChanged reads the settings back from it. Zoom changes therefore go to the
 * view first and return to the field and slider from there. Scrolling takes the shorter path
 * through pdfDidScroll, which refreshes only the page text and the two arrows, and which
 * selectionChanged also calls at its end.
 */
#include "FormatPanelControllers/NBFormatNotePdfVC.h"

#include "FormatPanelControllers/NBModelPanelControls.h"

#include "Model/NBNote.h"
#include "Model/NBNotebook.h"
#include "NotificationCenter.h"
#include "Views/NBPDFGeometry.h"
#include "Views/NBPDFNoteView.h"
#include "Views/NBPDFView.h"
#include "Views/NBPageView.h"

#include "bwLog.h"
#include "bwMeasureControl.h"
#include "bwUISupport.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Percentages are held as measures in which one percent equals kEmuPerPoint, so this is 10
// percent.
constexpr measure kSmallestZoom = 10 * kEmuPerPoint;

} // namespace

// The first page is counted from zero and shown from one. With 10 pages, first 2 and count 1 give
// "Page 3 of 10", and count 3 gives "Page 3-5 of 10".
QString VisiblePagesText(uint64_t first, uint64_t count, uint64_t pageCount)
{
    const QLocale locale;
    const auto number = [&locale](uint64_t value) { return locale.toString(qulonglong(value)); };
    if (count == 1)
        return QStringLiteral("Page %1 of %2").arg(number(first + 1), number(pageCount));
    if (count > 1)
        return QStringLiteral("Page %1-%2 of %3").arg(number(first + 1), number(first + count), number(pageCount));
    // With no visible page known, only the total is given; an empty document reads "0 pages".
    return pageCount == 1 ? QStringLiteral("1 page") : QStringLiteral("%1 pages").arg(number(pageCount));
}

QWidget *NBFormatNotePdfVC::loadView()
{
    auto *view = new QWidget;
    auto *grid = new QGridLayout(view);
    m_zoomField = MakeMeasureField(view, kUnitPercent, true, kSmallestZoom, 1600 * kEmuPerPoint);
    m_zoomSlider = MakeLogSlider(view);
    m_autoSizeButton = new QCheckBox(QStringLiteral("Fit pages to the note's width"), view);
    m_sizeToFitButton = new QPushButton(QStringLiteral("Size Note to Fit"), view);
    auto *modes = new QWidget(view);
    auto *modeColumn = new QVBoxLayout(modes);
    modeColumn->setContentsMargins(0, 0, 0, 0);
    m_displayModeMatrix = new QButtonGroup(view);
    const std::pair<PDFDisplayMode, const char *> modeTitles[] = {
        {PDFDisplayMode::singlePage, "Single page"},
        {PDFDisplayMode::singlePageContinuous, "Single page, continuous"},
        {PDFDisplayMode::twoUp, "Two pages"},
        {PDFDisplayMode::twoUpContinuous, "Two pages, continuous"}};
    for (const auto &[mode, title] : modeTitles) {
        auto *cell = new QRadioButton(QString::fromLatin1(title), modes);
        // The mode's own number serves as button ID, so setDisplayMode can cast it back and
        // selectionChanged can find the button by it.
        m_displayModeMatrix->addButton(cell, int(mode));
        modeColumn->addWidget(cell);
    }
    m_showAnnotationsButton = new QCheckBox(QStringLiteral("Show annotations"), view);
    auto *pages = new QWidget(view);
    auto *pageRow = new QHBoxLayout(pages);
    pageRow->setContentsMargins(0, 0, 0, 0);
    m_backSegment = new QToolButton(pages);
    m_backSegment->setArrowType(Qt::LeftArrow);
    m_forwardSegment = new QToolButton(pages);
    m_forwardSegment->setArrowType(Qt::RightArrow);
    m_pageCountField = new QLabel(pages);
    pageRow->addWidget(m_backSegment);
    pageRow->addWidget(m_forwardSegment);
    pageRow->addWidget(m_pageCountField, 1);
    AddPanelRow(*grid, QStringLiteral("Zoom:"), m_zoomField);
    AddPanelRow(*grid, QString(), m_zoomSlider);
    AddPanelRow(*grid, QString(), m_autoSizeButton);
    AddPanelRow(*grid, QString(), m_sizeToFitButton);
    AddPanelRow(*grid, QStringLiteral("Display:"), modes);
    AddPanelRow(*grid, QString(), m_showAnnotationsButton);
    AddPanelRow(*grid, QString(), pages);
    FinishPanelView(*view, QStringLiteral("PDF"));
    return view;
}

void NBFormatNotePdfVC::awakeFromNib()
{
    NBFormatModelVC::awakeFromNib();
    actOnEdit(m_zoomField, [this] { setZoom(m_zoomField); });
    connect(m_zoomSlider, &QSlider::valueChanged, this, [this] { setZoom(m_zoomSlider); });
    connect(m_autoSizeButton, &QCheckBox::clicked, this, &NBFormatNotePdfVC::autoSize);
    connect(m_showAnnotationsButton, &QCheckBox::clicked, this, &NBFormatNotePdfVC::showAnnotations);
    connect(m_displayModeMatrix, &QButtonGroup::idClicked, this, &NBFormatNotePdfVC::setDisplayMode);
    connect(m_backSegment, &QToolButton::clicked, this, [this] { navigate(false); });
    connect(m_forwardSegment, &QToolButton::clicked, this, [this] { navigate(true); });
    connect(m_sizeToFitButton, &QPushButton::clicked, this, &NBFormatNotePdfVC::sizeToFit);
    platform::NotificationCenter &center = platform::Center();
    // Zoom notices are tied to the notebook's window controller, so without one there is nothing
    // to observe.
    if (NBNotebook *owning = notebook(); owning && owning->windowController())
        center.addObserver(this, QStringLiteral("hfquilo.pdfZoom"), owning->windowController(),
                           [this](const platform::Notification &notice) { selectionChanged(&notice); });
    // No sender is named here, so pdfDidScroll compares the notice's object with its own view.
    center.addObserver(this, QStringLiteral("hfquilo.pdfScroll"), nullptr,
                       [this](const platform::Notification &notice) { pdfDidScroll(&notice); });
    // The pages' own scroll bar tells at once what the note saves a moment later.
    NBPDFView *pages = pdfView();
    // With no single PDF note selected there are no pages yet, and so no scroll bar to connect.
    if (QScrollArea *area = pages ? pages->scrollView() : nullptr)
        connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { pdfDidScroll(nullptr); });
}

NBPDFView *NBFormatNotePdfVC::pdfView() const
{
    const std::shared_ptr<NBNote> note = singleNoteOfType(nullptr, {kNoteTypePDF});
    NBPageView *view = pageView();
    NBNoteView *noteView = note && view ? view->noteView(note.get()) : nullptr;
    // A missing note or view is an ordinary case and ends quietly, while a PDF note whose view has
    // no PDF pages breaks a rule and is asserted below.
    if (!noteView)
        return nullptr;
    auto *pdfNoteView = qobject_cast<NBPDFNoteView *>(noteView);
    NBPDFView *pages = pdfNoteView ? pdfNoteView->pdfView() : nullptr;
    BW_ASSERT(pages, "Note's view is not PDF view", return nullptr);
    return pages;
}

void NBFormatNotePdfVC::selectionChanged(const platform::Notification *notice)
{
    NBPDFView *pages = pdfView();
    if (!pages || isForeignNotice(notice))
        return;
    const bool autoScales = pages->autoScales();
    m_autoSizeButton->setChecked(autoScales);
    // While the pages fit themselves to the width there is no fixed zoom, and the field gets
    // kNoMeasure. Otherwise a factor of 1.25 becomes 125 times kEmuPerPoint, which reads as 125
    // percent.
    const measure zoom = autoScales ? kNoMeasure : TruncateToMeasure(pages->zoomValue() * 100.0 * kEmuPerPoint);
    setMeasureValue(m_zoomField, zoom);
    // The slider has to stand somewhere even without a fixed zoom, so it is placed at 100 percent.
    SetLogSliderPercent(*m_zoomSlider, autoScales ? 100 * kEmuPerPoint : zoom);
    m_showAnnotationsButton->setChecked(pages->showAnnotations());
    // A display mode without a button finds null here, and the choice shown stays as it is.
    if (QAbstractButton *cell = m_displayModeMatrix->button(int(pages->displayMode())))
        cell->setChecked(true);
    // Passing null skips the sender test, so the page text and arrows are always refreshed for the
    // current view.
    pdfDidScroll(nullptr);
}

void NBFormatNotePdfVC::setZoom(QWidget *sender)
{
    NBPDFView *pages = pdfView();
    const bool fromSlider = sender == m_zoomSlider;
    // The slider needs its own conversion because its positions are logarithmic; the field already
    // holds a percentage.
    measure value = fromSlider ? LogSliderPercent(*m_zoomSlider) : MeasureFromControl(sender, kPercentStep);
    if (fromSlider)
        YankFocusForSliderPair(m_zoomSlider, m_zoomField);
    // An empty or unreadable field gives kNoMeasure and leaves the zoom alone.
    if (!pages || value == kNoMeasure)
        return;
    // Zero or less cannot serve as a scale, so it is raised to the smallest zoom.
    if (value <= 0)
        value = kSmallestZoom;
    // Reverses the conversion in selectionChanged: 150 percent becomes the factor 1.5.
    pages->setZoomValue(double(value) / kEmuPerPoint / 100.0);
    // Reading the view back brings field, slider and fit box into line, whichever control was
    // used.
    selectionChanged(nullptr);
}

void NBFormatNotePdfVC::autoSize(bool on)
{
    YankFocusForSliderPair(m_autoSizeButton, m_zoomField);
    if (NBPDFView *pages = pdfView()) {
        pages->setAutoScales(on);
        // The zoom field must follow: it loses its value when fitting is turned on and shows the
        // actual zoom when it is turned off.
        selectionChanged(nullptr);
    }
}

void NBFormatNotePdfVC::navigate(bool forward)
{
    if (NBPDFView *pages = pdfView()) {
        pages->scrollByRow(forward);
        // Updates the page text at once, without waiting for a scroll notice.
        pdfDidScroll(nullptr);
    }
}

void NBFormatNotePdfVC::setDisplayMode(int mode)
{
    if (NBPDFView *pages = pdfView())
        pages->setDisplayMode(PDFDisplayMode(mode));
}

void NBFormatNotePdfVC::showAnnotations(bool on)
{
    if (NBPDFView *pages = pdfView())
        pages->setShowAnnotations(on);
}

void NBFormatNotePdfVC::sizeToFit()
{
    const std::shared_ptr<NBNote> note = singleNoteOfType(nullptr, {kNoteTypePDF});
    NBPageView *view = pageView();
    // Fitting changes the note's own size, so the request goes to the note view and not to the
    // pages inside it.
    if (auto *noteView = note && view ? qobject_cast<NBPDFNoteView *>(view->noteView(note.get())) : nullptr)
        noteView->sizeToFit();
}

void NBFormatNotePdfVC::pdfDidScroll(const platform::Notification *notice)
{
    NBPDFView *pages = pdfView();
    // A null notice comes from this panel and always passes; a real one counts only if its object
    // is the view shown here, since other PDF views may send it too.
    if (!pages || (notice && notice->object != static_cast<void *>(pages)))
        return;
    const uint64_t pageCount = pages->pageCount();
    const auto [first, count] = pages->rangeOfVisiblePages();
    m_pageCountField->setText(VisiblePagesText(first, count, pageCount));
    m_backSegment->setEnabled(first > 0);
    // Adding to first, instead of subtracting from the count, keeps the unsigned numbers from
    // wrapping when there are no pages. A one-page document disables both arrows.
    m_forwardSegment->setEnabled(first + 1 < pageCount);
}
