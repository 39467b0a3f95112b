/*
 * Edits the look of a single selected file note: its icon size, preview and label, and offers to
 * import its file. selectionChanged stores the note in m_note, and the actions work on it until
 * the next selection change. Size and preview are handed to the note's view, while the label is
 * written to the note itself and then announced through "hfquilo.displayText". The panel observes
 * that same notice, so label changes announced for its notebook refresh the text field.
 */
#include "FormatPanelControllers/NBFormatNoteIconVC.h"

#include "FormatPanelControllers/NBModelPanelControls.h"

#include "Model/NBFileNote.h"
#include "Model/NBNotebook.h"
#include "Model/NBNotebookNotices.h"
#include "Model/NBUndo.h"
#include "NotificationCenter.h"
#include "Views/NBFileNoteView.h"
#include "Views/NBPageView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The icon sizes offered, in points.
constexpr int kIconSizes[] = {32, 48, 64, 128, 256};

} // namespace

QWidget *NBFormatNoteIconVC::loadView()
{
    auto *view = new QWidget;
    auto *grid = new QGridLayout(view);
    m_iconSizeButton = new QComboBox(view);
    // Each size is also stored as the item's data, which selection and lookup use, so the visible
    // wording can change freely.
    for (const int size : kIconSizes)
        m_iconSizeButton->addItem(QStringLiteral("%1 Points").arg(size), size);
    m_previewButton = new QCheckBox(QStringLiteral("Show preview"), view);
    m_displayTextField = new QLineEdit(view);
    m_importButton = new QPushButton(QStringLiteral("Copy into Notebook"), view);
    AddPanelRow(*grid, QStringLiteral("Icon size:"), m_iconSizeButton);
    AddPanelRow(*grid, QString(), m_previewButton);
    AddPanelRow(*grid, QStringLiteral("Label:"), m_displayTextField);
    AddPanelRow(*grid, QString(), m_importButton);
    FinishPanelView(*view, QStringLiteral("File Icon"));
    return view;
}

void NBFormatNoteIconVC::awakeFromNib()
{
    if (NBNotebook *owning = notebook())
        platform::Center().addObserver(this, QStringLiteral("hfquilo.displayText"), owning,
                                       [this](const platform::Notification &) { updateDisplayText(); });
    // Stays hidden until selectionChanged has asked a note whether its file can be imported.
    m_importButton->hide();
    NBFormatModelVC::awakeFromNib();
    actOnEdit(m_displayTextField, [this] { displayTextEdited(); });
    // activated and clicked answer only to the user, so filling the controls in selectionChanged
    // does not change the note.
    connect(m_iconSizeButton, &QComboBox::activated, this,
            [this](int index) { changeSize(m_iconSizeButton->itemData(index).toInt()); });
    connect(m_previewButton, &QCheckBox::clicked, this, &NBFormatNoteIconVC::togglePreview);
    connect(m_importButton, &QPushButton::clicked, this, &NBFormatNoteIconVC::importFile);
}

NBFileNoteView *NBFormatNoteIconVC::fileNoteView() const
{
    NBPageView *view = pageView();
    // Null stands for no note, no page view, no view of the note or a view of another class, so
    // callers make one test.
    return m_note && view ? qobject_cast<NBFileNoteView *>(view->noteView(m_note.get())) : nullptr;
}

void NBFormatNoteIconVC::selectionChanged(const platform::Notification *notice)
{
    // A selection that does not fit sets m_note to null, which is why the other methods test it
    // first.
    m_note = singleNoteOfType(notice, {kNoteTypeFile});
    if (!m_note)
        return;
    // The static cast holds because only kNoteTypeFile was asked for.
    const auto &file = static_cast<const NBFileNote &>(*m_note);
    // A size that is not in the list, such as 100, gives index -1 and leaves the box without a
    // choice.
    m_iconSizeButton->setCurrentIndex(m_iconSizeButton->findData(int(file.fileIconSize())));
    m_previewButton->setChecked(file.previewFileRef() != nullptr);
    m_importButton->setVisible(m_note->canImportFile());
    updateDisplayText();
}

void NBFormatNoteIconVC::updateDisplayText()
{
    if (m_note)
        m_displayTextField->setText(static_cast<const NBFileNote &>(*m_note).displayText());
}

void NBFormatNoteIconVC::changeSize(int size)
{
    if (NBFileNoteView *view = fileNoteView(); view && size > 0)
        view->setSize(size);
}

void NBFormatNoteIconVC::importFile()
{
    if (!m_note)
        return;
    m_note->importFile();
    // Filling the panel again lets the import button follow what canImportFile() answers now.
    selectionChanged(nullptr);
}

void NBFormatNoteIconVC::togglePreview(bool usePreview)
{
    NBFileNoteView *view = fileNoteView();
    const bool hasPreview = m_note && static_cast<const NBFileNote &>(*m_note).previewFileRef() != nullptr;
    // useFilePreview takes no argument for the wanted state, so it is called only when that state
    // differs from the present one.
    if (view && usePreview != hasPreview)
        view->useFilePreview();
}

void NBFormatNoteIconVC::displayTextEdited()
{
    NBFileNoteView *view = fileNoteView();
    NBPageView *holder = pageView();
    if (!view || !holder)
        return;
    // The undo step is recorded before the text changes, so that it can still take in the old
    // label.
    recordNewStep(kUndoElement, kUndoNameDisplayText, {m_note->guid()});
    static_cast<NBFileNote &>(*m_note).setDisplayText(m_displayTextField->text());
    // The best size is asked for after the new text is set; the top left corner stays in place.
    holder->setFrameForNote(QRectF(m_note->frame().topLeft(), view->bestSize()), m_note.get());
    saveElement(m_note);
    NBNotebook *owning = notebook();
    NotifyNotebookChange(owning, owning, QStringLiteral("hfquilo.displayText"), false);
}
