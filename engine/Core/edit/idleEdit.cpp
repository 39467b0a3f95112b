#include "edit/idleEdit.h"

#include "BWAlertService.h"
#include "bwLog.h"
#include "edit/deferDisplay.h"
#include "edit/editChange.h"
#include "host/engineState.h"

void IdleEdit(LumaretDoc *document)
{
    BW_ASSERT(OnMainThread(), "Not legal for child threads", return);
    // Between events no edit runs: a level still open was never closed, and
    // its gathered range is shown now.
    if (IsDisplayDeferred()) {
        BW_ASSERT_FAILED("Missing UndeferDisplay");
        while (IsDisplayDeferred())
            UndeferDisplay(kRedrawText);
    }
    if (!document || !document->maxCpExceeded)
        return;
    // Cleared first: the alert runs its own event loop, in which the next
    // idle step must not tell it again.
    document->maxCpExceeded = 0;
    GiveAlert(QStringLiteral("Document change failed."),
              QStringLiteral("I can't perform the action you requested because it would make the document too "
                             "large. The limit is 2 billion characters."));
}
