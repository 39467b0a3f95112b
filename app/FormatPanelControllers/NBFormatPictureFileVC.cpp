#include "FormatPanelControllers/NBFormatPictureFileVC.h"

#include "Model/NBEngineHost.h"
#include "Model/NBFileRef.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBNotebook.h"
#include "knots/knot.h"
#include "panes/paneRecords.h"

#include <QLabel>
#include <QPushButton>

void NBFormatPictureFileVC::awakeFromNib()
{
    NBFormatNoteFileVC::awakeFromNib();
    findFileButton()->hide();
    forcedShowButton()->hide();
    openFileButton()->hide();
}

void NBFormatPictureFileVC::selectionChanged(const platform::Notification *notice)
{
    NBNotebook *owning = notebook();
    LumaretDoc *engine = document() ? document()->lumaretDoc() : nullptr;
    Pane *pane = engine ? CurrentPane(engine) : nullptr;
    if (!owning || !pane || isForeignNotice(notice))
        return;
    KinkEntry kink{};
    if (!KinkEntryAtCp(engine, pane->selectState.firstCp, &kink) || kink.knotType != kKnotPicture)
        return;
    PictureEntry *entry = engine->pictureInfos.entryAt(kink.value);
    const std::shared_ptr<NBFileRef> ref = entry ? FileRefForPictureEntry(*owning, *entry) : nullptr;
    if (!ref)
        return;
    const bool outside = ref->domain() == kFileDomainOutside;
    pathControl()->setVisible(outside);
    inNotebookMessage()->setVisible(!outside);
    if (outside) {
        QString path;
        pathControl()->setText(ref->verify(&path, nullptr) ? FilePathLinks(path) : QString());
    } else {
        inNotebookMessage()->setText(ref->domain() == kFileDomainStore ? tr("In notebook") : tr("In Wenlow Quilo"));
        inNotebookMessage()->setToolTip(QString());
    }
    dateField()->setText(ref->modificationDateString());
}
