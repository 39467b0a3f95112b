/*
 * Routes a link either to the desktop or to a place in a notebook, depending on its scheme.
 * FollowLink parses an internal address into an InternalLinkInfo and passes it on with its type;
 * FollowInternalLink then finds the notebook first and selects the target inside it. External
 * addresses and located files go to the platform calls instead. Work on the notebooks' windows
 * goes through the shared g_linkShell pointer. No function here returns a result: a target that
 * can't be reached is signalled by a beep.
 */
#include "Core/internalLink.h"

#include "Controllers/NBNotebookManager.h"
#include "Core/link.h"
#include "Model/NBNote.h"
#include "Model/NBNotebook.h"
#include "SystemBeep.h"
#include "Workspace.h"

namespace {

// Takes the calls until a shell is set and again after SetLinkShell(nullptr), so g_linkShell needs
// no null test before use.
NBLinkShell g_noShell;
NBLinkShell *g_linkShell = &g_noShell;

// The first page of the section; none for a section without pages.
QString FirstPageOf(const NBElement &section)
{
    return section.children().empty() ? QString() : section.children().front()->guid();
}

} // namespace

void SetLinkShell(NBLinkShell *shell)
{
    // Only the pointer is kept, so the caller must keep the shell alive until another one, or
    // null, is set.
    g_linkShell = shell ? shell : &g_noShell;
}

void FollowLink(const QString &url, const BWFileLocator *locator, bool open)
{
    if (!IsInternalLink(url)) {
        FollowExternalLink(url, locator, open);
        return;
    }
    InternalLinkInfo info;
    const int32_t type = IdentifyInternalLink(url, info, false);
    // The notebook GUID decides whether the address is usable. The type is passed on untested; one
    // that the switch below doesn't know still brings the notebook to the front.
    if (info.notebookGuid.isEmpty()) {
        platform::SystemBeep();
        return;
    }
    FollowInternalLink(type, info);
}

void FollowInternalLink(int32_t type, const InternalLinkInfo &info)
{
    g_linkShell->activateApplication();
    const std::shared_ptr<NBNotebook> notebook =
        NBNotebookManager::sharedInstance().findNotebook(info.notebookGuid, info.notebookName);
    if (!notebook) {
        platform::SystemBeep();
        return;
    }
    g_linkShell->bringToFront(*notebook);
    switch (type) {
    case kElementNotebook:
        g_linkShell->selectNotebook(*notebook);
        break;
    case kElementSection: {
        std::shared_ptr<NBElement> section = notebook->elementForGuid(info.containerGuid, kElementSection);
        // A missing section falls back to the notebook's first one after the beep. In a notebook
        // without sections the pointer stays null and nothing is selected.
        if (!section) {
            platform::SystemBeep();
            section = notebook->children().empty() ? nullptr : notebook->children().front();
        }
        if (section && !g_linkShell->selectPage(*notebook, FirstPageOf(*section)))
            platform::SystemBeep();
        break;
    }
    case kElementPage:
    case kElementNote: {
        // For page and note links alike, containerGuid names the page. It is looked up first, so
        // the shell is asked only for a page that the notebook holds.
        const bool shown = notebook->elementForGuid(info.containerGuid, kElementPage)
                           && g_linkShell->selectPage(*notebook, info.containerGuid);
        if (!shown) {
            platform::SystemBeep();
            break;
        }
        if (type == kElementPage)
            break;
        QVariantMap userInfo{{QStringLiteral("text_note"), info.targetGuid}, {QStringLiteral("jump"), true}};
        const auto note = std::dynamic_pointer_cast<NBNote>(notebook->elementForGuid(info.targetGuid, kElementNote));
        // The extra part is a bookmark for text and title notes, and a position in hundredths for
        // audio and video: "1250" becomes 12.5, and text that is no number becomes 0. When the
        // note isn't found, its GUID is still passed on, without the extra.
        if (!info.extra.isEmpty() && note) {
            const int32_t kind = note->noteType();
            if (kind == kNoteTypeText || kind == kNoteTypeTitle)
                userInfo.insert(QStringLiteral("bookmark"), info.extra);
            else if (kind == kNoteTypeAudio || kind == kNoteTypeVideo)
                userInfo.insert(QStringLiteral("play_pos"), info.extra.toDouble() / 100.0);
        }
        g_linkShell->selectText(*notebook, userInfo);
        break;
    }
    default:
        break;
    }
}

void FollowExternalLink(const QString &url, const BWFileLocator *locator, bool open)
{
    if (!locator) {
        if (url == QLatin1String("mailto:harrowfen"))
            g_linkShell->contactMaker();
        else
            platform::FollowExternalUrl(ResolveRelativeFileUrl(url), open);
        return;
    }
    // Verified on a copy, because verify may change the locator and the caller's is const. When it
    // fails, the stored path is tried all the same, and the desktop call decides whether to beep.
    BWFileLocator found = *locator;
    bool changed = false;
    const QString path = found.verify(&changed, false, nullptr) ? found.path() : locator->path();
    const bool done = open ? platform::OpenWithDesktop(QUrl::fromLocalFile(path)) : platform::RevealInFolder(path);
    if (!done)
        platform::SystemBeep();
}
