/*
 * Shows the link at the start of the selection and rewrites it when its address or text is edited.
 * selectionChanged remembers the link's range, and updateLink works from that range rather than
 * from the selection, then stores the range of the link it has made so that the next edit finds
 * it. The undo ID of an edit returns through a queued notification into one process-wide variable,
 * which decides whether the next edit joins the same undo step.
 */
#include "FormatPanelControllers/NBFormatTextLinkVC.h"

#include "Core/internalLink.h"
#include "Core/link.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBNotebook.h"
#include "Model/NBTextNote.h"
#include "NotificationCenter.h"
#include "bwLinkAddress.h"
#include "document/textFetch.h"
#include "edit/undoRecord.h"
#include "knots/knot.h"
#include "links/link.h"
#include "panes/paneRecords.h"
#include "panes/select.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Posted by updateLink and heard by the observer in awakeFromNib, both with the document cast to
// LBDocument as the sender.
const QString kSetUndo = QStringLiteral("hfquilo.setUndo");

// The process's one grouping ID: the notebook's undo ID of the last link edit.
uint32_t g_linkGroupingUndoID = NBFormatTextLinkVC::kNoGroupingUndoID;

// The link knot at the cp; false when the cp is in none.
bool LinkKnotAt(LumaretDoc *document, int32_t cp, KnotInfo *link)
{
    // The two helpers below read the first three kinks, so a knot with fewer is not accepted as a
    // link.
    return CpIsWithinKnot(document, cp, kKnotLink, nullptr, false) && FetchKnot(document, cp, link, kKnotLink)
           && link->kinkCount >= 3;
}

QString LinkAddress(const KnotInfo &link)
{
    // The kinks separate the parts. With kinks at 10, 25 and 32, the address runs from 11 up to
    // the kink at 25 and the display text from 26 up to the one at 32.
    return RawTextString(link.document, link.kinkCps[0] + 1, link.kinkCps[1]);
}

QString LinkDisplayText(const KnotInfo &link)
{
    return RawTextString(link.document, link.kinkCps[1] + 1, link.kinkCps[2]);
}

} // namespace

QWidget *NBFormatTextLinkVC::loadView()
{
    auto *view = new QWidget;
    view->setToolTip(tr("Link"));
    auto *form = new QFormLayout(view);
    m_addressField = new QLineEdit(view);
    m_displayTextField = new QLineEdit(view);
    form->addRow(tr("Address:"), m_addressField);
    form->addRow(tr("Text:"), m_displayTextField);
    auto *buttons = new QHBoxLayout;
    auto *chooseButton = new QPushButton(tr("Choose File…"), view);
    auto *deactivateButton = new QPushButton(tr("Remove Link"), view);
    buttons->addWidget(chooseButton);
    buttons->addWidget(deactivateButton);
    form->addRow(buttons);
    connect(chooseButton, &QPushButton::clicked, this, &NBFormatTextLinkVC::chooseFile);
    connect(deactivateButton, &QPushButton::clicked, this, &NBFormatTextLinkVC::deactivate);
    // Each field passes only its own part; the part left out keeps what the link has.
    actOnEdit(m_displayTextField, [this] { updateLink(std::nullopt, m_displayTextField->text()); });
    actOnEdit(m_addressField, [this] {
        // The normalized address goes back into the field first, so the field and the link show
        // the same text.
        m_addressField->setText(NormalizeWwwLink(m_addressField->text()));
        updateLink(m_addressField->text(), std::nullopt);
    });
    return view;
}

void NBFormatTextLinkVC::awakeFromNib()
{
    NBFormatTextBaseVC::awakeFromNib();
    if (document()) {
        platform::Center().addObserver(this, kSetUndo, static_cast<LBDocument *>(document()),
                                       [](const platform::Notification &notice) {
                                           g_linkGroupingUndoID = notice.userInfo.value(QStringLiteral("undo")).toUInt();
                                       });
    }
}

void NBFormatTextLinkVC::selectionChanged(const platform::Notification *)
{
    Pane *current = pane();
    KnotInfo link;
    // A current pane implies a document, so document() can be used once current has been tested.
    // Outside a link the fields, the remembered range and the grouping ID stay as they are.
    if (!current || !LinkKnotAt(document()->lumaretDoc(), current->selectState.firstCp, &link))
        return;
    m_linkRange = {link.document, link.firstCp, link.limitCp};
    const QString address = LinkAddress(link);
    const bool internal = IsInternalLink(address);
    m_addressField->setText(internal ? DisplayTextForInternalLink(address) : address);
    // An internal link shows readable text instead of its address, so the field is disabled to
    // keep that text from being taken as a new address.
    m_addressField->setEnabled(!internal);
    m_displayTextField->setText(LinkDisplayText(link));
    // Makes the next edit start an undo step of its own.
    g_linkGroupingUndoID = kNoGroupingUndoID;
}

void NBFormatTextLinkVC::chooseFile()
{
    auto *dialog = new QFileDialog(view()->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QFileDialog::fileSelected, this, &NBFormatTextLinkVC::linkToFile);
    // Returns at once; the chosen path arrives later through fileSelected, and the dialog deletes
    // itself when closed.
    dialog->open();
}

void NBFormatTextLinkVC::linkToFile(const QString &path)
{
    const QString address = UpdateRelativeFileUrl(path);
    // Only the last suffix is dropped: "report.v2.pdf" gives "report.v2".
    const QString name = QFileInfo(path).completeBaseName();
    // The field may still be disabled from an internal link shown before.
    m_addressField->setEnabled(true);
    m_addressField->setText(address);
    m_displayTextField->setText(name);
    g_linkGroupingUndoID = kNoGroupingUndoID;
    updateLink(address, name);
}

void NBFormatTextLinkVC::deactivate()
{
    Pane *current = pane();
    KnotInfo link;
    if (!current || document()->isLocked()
        || !LinkKnotAt(document()->lumaretDoc(), current->selectState.firstCp, &link))
        return;
    document()->documentWillChange();
    DeactivateLink(link, current);
    document()->documentDidChange();
}

void NBFormatTextLinkVC::updateLink(const std::optional<QString> &address, const std::optional<QString> &displayText)
{
    Pane *current = pane();
    NBTextNote *note = document() ? document()->note() : nullptr;
    auto *owner = note ? dynamic_cast<NBNotebook *>(note->notebook()) : nullptr;
    LumaretDoc *engine = document() ? document()->lumaretDoc() : nullptr;
    KnotInfo link;
    // The link is looked up again at the remembered start, and nothing happens if no link is there
    // any more.
    if (!current || !owner || document()->isLocked() || !LinkKnotAt(engine, m_linkRange.firstCp, &link))
        return;
    // Both texts are read before InsertLink, because the positions in link describe the document
    // as it is before the change.
    const QString newAddress = address.value_or(LinkAddress(link));
    const QString newText = displayText.value_or(LinkDisplayText(link));

    // If the last edit was recorded under 41 and the notebook is still at 41, this edit joins that
    // step. If another change has moved the notebook to 42, a new ID is taken.
    const bool joins = g_linkGroupingUndoID != kNoGroupingUndoID && g_linkGroupingUndoID == owner->currentUndoID();
    const uint32_t undoID = joins ? g_linkGroupingUndoID : document()->newUndoID();
    if (!joins) {
        // The undo record is opened before the text changes, and only for a new step, since a
        // joining edit is covered by the earlier record.
        SetUndoForRange(m_linkRange, current, kUndoReplaceRange, kUndoNameInsertLink, undoID);
        // InsertLink gets the pane and no range, so a selection that runs past the link is first
        // cut back to it: with a link at 10 to 33, a selection of 12 to 50 becomes 10 to 33.
        if (current->selectState.limitCp > m_linkRange.limitCp)
            SelectCpsCore(engine, current, m_linkRange.firstCp, m_linkRange.limitCp, false, false);
    }
    document()->documentWillChange();
    InsertLink(engine, current, newAddress, newText, true);
    document()->documentDidChange();

    KnotInfo made;
    const bool found = LinkKnotAt(engine, m_linkRange.firstCp, &made);
    // Holds meaningful positions only when found is true, so each use below depends on that test.
    const DocRange madeRange{engine, made.firstCp, made.limitCp};
    // A new step closes the record opened above; a joining edit opened none and only reports the
    // changed text to the note.
    if (!joins)
        CommitUndoForRange(found ? &madeRange : nullptr);
    else
        note->updateText(kUndoNameInsertLink, current);

    // The observer receives this later and stores the ID for the next edit to compare.
    platform::Center().enqueueNotification(kSetUndo, static_cast<LBDocument *>(document()),
                                           {{QStringLiteral("undo"), undoID}});
    if (!found)
        return;
    m_linkRange = madeRange;
    if (void *window = owner->windowController()) {
        // The range is sent as start and length, so 10 to 33 goes out as 10 and 23.
        platform::Center().enqueueNotification(
            QStringLiteral("hfquilo.selectText"), window,
            {{QStringLiteral("text_note"), note->guid()},
             {QStringLiteral("range"), QVariantList{madeRange.firstCp, madeRange.limitCp - madeRange.firstCp}}});
    }
}
