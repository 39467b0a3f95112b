/*
 * Lets the user set the address and magnification of one selected web note and reload it or open
 * it elsewhere. Typed addresses and chosen files meet in updateLink, which records undo, changes
 * the note, reloads its view, saves, and then refreshes the controls through selectionChanged.
 * Magnification goes through setScaling from either the field or the slider. The note is changed
 * even when it has no view on the page.
 */
#include "FormatPanelControllers/NBFormatNoteWebVC.h"

#include "FormatPanelControllers/NBModelPanelControls.h"

#include "Core/link.h"
#include "Model/NBUndo.h"
#include "Model/NBWebNote.h"
#include "Views/NBWebNoteView.h"
#include "Views/NBPageView.h"
#include "Workspace.h"
#include "bwLinkAddress.h"
#include "bwMeasureControl.h"
#include "bwUISupport.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QUrl>

QWidget *NBFormatNoteWebVC::loadView()
{
    auto *view = new QWidget;
    auto *grid = new QGridLayout(view);
    m_addressField = new QLineEdit(view);
    // Percentages are held as measures, with kEmuPerPoint standing for 1 percent, so the field
    // accepts 1 to 1600 percent.
    m_scalingField = MakeMeasureField(view, kUnitPercent, true, kEmuPerPoint, 1600 * kEmuPerPoint);
    m_scalingSlider = MakeLogSlider(view);
    auto *buttons = new QWidget(view);
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    m_chooseButton = new QPushButton(QStringLiteral("Choose File\u2026"), buttons);
    m_homeButton = new QPushButton(QStringLiteral("Reload"), buttons);
    m_browserButton = new QPushButton(QStringLiteral("Open in Browser"), buttons);
    row->addWidget(m_chooseButton);
    row->addWidget(m_homeButton);
    row->addWidget(m_browserButton);
    row->addStretch();
    AddPanelRow(*grid, QStringLiteral("Address:"), m_addressField);
    AddPanelRow(*grid, QString(), buttons);
    AddPanelRow(*grid, QStringLiteral("Magnification:"), m_scalingField);
    AddPanelRow(*grid, QString(), m_scalingSlider);
    FinishPanelView(*view, QStringLiteral("Web Page"));
    return view;
}

void NBFormatNoteWebVC::awakeFromNib()
{
    NBFormatModelVC::awakeFromNib();
    actOnEdit(m_scalingField, [this] { setScaling(m_scalingField); });
    // Typed text is normalised first; an address from the file dialog comes through fileChosen
    // instead.
    actOnEdit(m_addressField, [this] { updateLink(NormalizeWwwLink(m_addressField->text())); });
    connect(m_scalingSlider, &QSlider::valueChanged, this, [this] { setScaling(m_scalingSlider); });
    connect(m_chooseButton, &QPushButton::clicked, this, &NBFormatNoteWebVC::chooseFile);
    connect(m_homeButton, &QPushButton::clicked, this, &NBFormatNoteWebVC::goHome);
    connect(m_browserButton, &QPushButton::clicked, this, &NBFormatNoteWebVC::openInBrowser);
}

// Null without a note, without a page view, or when the note's view is not a web view; callers
// then skip the display part.
NBWebNoteView *NBFormatNoteWebVC::webNoteView() const
{
    NBPageView *view = pageView();
    return m_note && view ? qobject_cast<NBWebNoteView *>(view->noteView(m_note.get())) : nullptr;
}

void NBFormatNoteWebVC::selectionChanged(const platform::Notification *notice)
{
    if (isForeignNotice(notice))
        return;
    // Replaces the held note even with null, so after another kind of selection the handlers find
    // nothing to change.
    m_note = singleNoteOfType(notice, {kNoteTypeWeb});
    auto *web = dynamic_cast<NBWebNote *>(m_note.get());
    if (!web)
        return;
    m_addressField->setText(web->url());
    // A zoom of 1.5 becomes 150 times kEmuPerPoint, shown as 150 percent; setScaling divides the
    // same way back to 1.5.
    const measure percent = TruncateToMeasure(web->zoomValue() * 100.0 * kEmuPerPoint);
    setMeasureValue(m_scalingField, percent);
    SetLogSliderPercent(*m_scalingSlider, percent);
}

// The window closing forgets the note.
void NBFormatNoteWebVC::domainChanged(const platform::Notification *notice)
{
    // Notices that do arrive leave the note held.
    if (!notice)
        m_note.reset();
}

void NBFormatNoteWebVC::setScaling(QWidget *sender)
{
    auto *web = dynamic_cast<NBWebNote *>(m_note.get());
    const bool fromSlider = sender == m_scalingSlider;
    const measure value = fromSlider ? LogSliderPercent(*m_scalingSlider) : MeasureFromControl(sender, kPercentStep);
    if (fromSlider)
        YankFocusForSliderPair(m_scalingSlider, m_scalingField);
    // Zero and negative values are refused along with unreadable ones, so the stored zoom stays
    // above zero.
    if (!web || value == kNoMeasure || value <= 0)
        return;
    recordUndo(m_scalingUndoID, kUndoWithParent, kUndoNameResizeNote, {web->guid()});
    web->setZoomValue(double(value) / kEmuPerPoint / 100.0);
    saveElement(m_note);
    if (NBWebNoteView *view = webNoteView())
        view->zoomChanged();
    setMeasureValue(m_scalingField, value);
    // The slider is not set while it is the sender, so rounding cannot move it under the user's
    // hand.
    if (!fromSlider)
        SetLogSliderPercent(*m_scalingSlider, value);
}

void NBFormatNoteWebVC::updateLink(const QString &address)
{
    auto *web = dynamic_cast<NBWebNote *>(m_note.get());
    if (!web)
        return;
    recordUndo(m_undoID, kUndoElement, kUndoNameEditLink, {web->guid()});
    web->setUrl(address);
    if (NBWebNoteView *view = webNoteView()) {
        view->setData(address);
        view->goHome(true);
    }
    saveElement(m_note);
    // Shows the address as the note now holds it, which may differ from what was typed.
    selectionChanged(nullptr);
}

void NBFormatNoteWebVC::chooseFile()
{
    if (!m_note)
        return;
    auto *dialog = new QFileDialog(view()->window());
    // The dialog deletes itself on closing, since open returns at once and nothing here keeps the
    // pointer. The choice arrives later, when updateLink looks at m_note afresh and gives up if it
    // is no web note.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setNameFilter(QStringLiteral("HTML (*.html)"));
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QFileDialog::urlSelected, this,
            [this](const QUrl &url) { fileChosen(QString::fromUtf8(url.toEncoded())); });
    dialog->open();
}

void NBFormatNoteWebVC::fileChosen(const QString &url)
{
    // Dropping the run ID first keeps the chosen file from joining the undo step of address edits
    // made just before.
    m_undoID = kNoUndoID;
    updateLink(UpdateRelativeFileUrl(url));
}

void NBFormatNoteWebVC::openInBrowser()
{
    if (auto *web = dynamic_cast<NBWebNote *>(m_note.get()))
        platform::FollowExternalUrl(web->url(), true);
}

void NBFormatNoteWebVC::goHome()
{
    if (NBWebNoteView *view = webNoteView())
        view->goHome(false);
}
