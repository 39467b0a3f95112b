/*
 * Edits the address, text and font size of a single selected link note. The edits end in
 * updateLink, which records undo, writes the given values, fits the note's frame to its content,
 * redraws and saves. An absent optional leaves a value alone, whereas an empty string is written.
 * The undo ID in m_undoID is shared by the edits, and linkToFile resets it to begin a separate
 * step.
 */
#include "FormatPanelControllers/NBFormatNoteLinkVC.h"

#include "FormatPanelControllers/NBModelPanelControls.h"

#include "Controllers/NBPrefController.h"
#include "Core/internalLink.h"
#include "Core/link.h"
#include "Model/NBLinkNote.h"
#include "Model/NBPage.h"
#include "Model/NBUndo.h"
#include "Views/NBNoteView.h"
#include "Views/NBPageView.h"
#include "bwLinkAddress.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

namespace {

// The font sizes offered, in points.
constexpr int kLinkSizes[] = {9, 10, 12, 14, 18, 24};

// A file's name without its extension, its percent escapes read as UTF-8.
QString FileLinkName(const QString &url)
{
    const QString component = url.section(u'/', -1, -1, QString::SectionSkipEmpty);
    return QFileInfo(QUrl::fromPercentEncoding(component.toUtf8())).completeBaseName();
}

} // namespace

QWidget *NBFormatNoteLinkVC::loadView()
{
    auto *view = new QWidget;
    auto *grid = new QGridLayout(view);
    m_addressField = new QLineEdit(view);
    m_displayTextField = new QLineEdit(view);
    m_sizeList = new QComboBox(view);
    for (const int size : kLinkSizes)
        m_sizeList->addItem(QStringLiteral("%1 Points").arg(size), size);
    m_chooseButton = new QPushButton(QStringLiteral("Choose File\u2026"), view);
    AddPanelRow(*grid, QStringLiteral("Address:"), m_addressField);
    AddPanelRow(*grid, QString(), m_chooseButton);
    AddPanelRow(*grid, QStringLiteral("Text:"), m_displayTextField);
    AddPanelRow(*grid, QStringLiteral("Size:"), m_sizeList);
    FinishPanelView(*view, QStringLiteral("Link"));
    return view;
}

void NBFormatNoteLinkVC::awakeFromNib()
{
    NBFormatModelVC::awakeFromNib();
    actOnEdit(m_addressField, [this] { addressEdited(); });
    actOnEdit(m_displayTextField, [this] { updateLink(std::nullopt, m_displayTextField->text()); });
    connect(m_sizeList, &QComboBox::activated, this,
            [this](int index) { changeFontSize(m_sizeList->itemData(index).toInt()); });
    connect(m_chooseButton, &QPushButton::clicked, this, &NBFormatNoteLinkVC::chooseFile);
}

void NBFormatNoteLinkVC::selectionChanged(const platform::Notification *notice)
{
    m_note = singleNoteOfType(notice, {kNoteTypeLink});
    if (!m_note)
        return;
    auto &link = static_cast<NBLinkNote &>(*m_note);
    const QString url = link.url();
    const bool internal = IsInternalLink(url);
    // An internal link appears as readable text and not as its URL. The field must then be
    // disabled, or an edit would store that text as the address.
    m_addressField->setText(internal ? DisplayTextForInternalLink(url) : url);
    m_addressField->setEnabled(!internal);
    // The substitute for an empty text is only shown in the field; the note's own text stays empty
    // until the user edits it.
    m_displayTextField->setText(link.displayText().isEmpty() ? DisplayTextForLinkNote(link) : link.displayText());
    m_sizeList->setCurrentIndex(m_sizeList->findData(int(link.fontSize())));
}

void NBFormatNoteLinkVC::changeFontSize(int size)
{
    // An item without usable data converts to 0, which is refused here.
    if (!m_note || size <= 0)
        return;
    // Undo is recorded here as well as in updateLink, because by the time that runs the font size
    // has already changed.
    recordUndo(m_undoID, kUndoElement, kUndoNameEditLink, {m_note->guid()});
    static_cast<NBLinkNote &>(*m_note).setFontSize(uint64_t(size));
    // The chosen size also becomes the default link size in the preferences.
    NBPrefController::sharedInstance().setDefaultLinkSize(uint64_t(size));
    // With neither value given, this only refits the frame, redraws and saves.
    updateLink(std::nullopt, std::nullopt);
}

void NBFormatNoteLinkVC::updateLink(const std::optional<QString> &address, const std::optional<QString> &displayText)
{
    NBPageView *holder = pageView();
    NBNoteView *view = m_note && holder ? holder->noteView(m_note.get()) : nullptr;
    // The view is needed to measure the note, so without one no address or text is written.
    if (!view)
        return;
    auto &link = static_cast<NBLinkNote &>(*m_note);
    recordUndo(m_undoID, kUndoElement, kUndoNameEditLink, {m_note->guid()});
    if (address)
        link.setUrl(*address);
    if (displayText)
        link.setDisplayText(*displayText);
    // The size is measured after the new values are in, and the note grows or shrinks from its
    // fixed top left corner.
    holder->setFrameForNote(QRectF(m_note->frame().topLeft(), view->bestSize()), m_note.get());
    view->update();
    saveElement(m_note);
}

void NBFormatNoteLinkVC::addressEdited()
{
    const QString address = NormalizeWwwLink(m_addressField->text());
    // The field takes the normalized address, so it shows the same text that is stored.
    m_addressField->setText(address);
    updateLink(address, std::nullopt);
}

void NBFormatNoteLinkVC::chooseFile()
{
    if (!m_note)
        return;
    NBPageView::stealFirstResponder(page().get());
    // open() returns at once, so the dialog must outlive this method; it lives on the heap and
    // deletes itself when closed.
    auto *dialog = new QFileDialog(view()->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QFileDialog::urlSelected, this,
            [this](const QUrl &url) { linkToFile(UpdateRelativeFileUrl(QString::fromUtf8(url.toEncoded()))); });
    dialog->open();
}

void NBFormatNoteLinkVC::linkToFile(const QString &url)
{
    const QString address = UpdateRelativeFileUrl(url);
    m_addressField->setText(address);
    // The previous link may have been internal and left the field disabled; a file's address can
    // be edited.
    m_addressField->setEnabled(true);
    const QString name = FileLinkName(address);
    m_displayTextField->setText(name);
    // Must come before updateLink, which records its undo with this ID; otherwise the new link
    // would join the run of edits before it.
    m_undoID = kNoUndoID;
    updateLink(m_addressField->text(), name);
}
