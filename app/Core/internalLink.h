#pragma once

#include "BWFileLocator.h"
#include "Model/NBNotebookRegistry.h"
#include "Model/NBSaveInfo.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <optional>

class NBElement;
class NBLinkNote;
class NBTextNote;

// Internal links: addresses of the scheme "hfquilo" that name a notebook,
// section, page or note, and optionally a place inside the note.
//
//     hfquilo://GUID=name/GUID=name/GUID=name/GUID=name/extra=%2A
//
// One field per level from the notebook down to the element linked. A name is
// percent-escaped in UTF-8 (a "/" in it always as "%2F"); a note's name is its
// type name in square brackets. The fifth field holds a bookmark of a text
// note or a play position of a recording in hundredths of a second, never
// escaped, and always ends "=%2A".
//
// Readers also take the scheme without "//", in any letter case, and a locator
// prefix after it: "!", the text archive of the notebook file's locator with
// every line end written as "-", and ":". Nothing here writes that prefix.
//
// Links come from other programs, so a reader refuses anything that is not
// exactly of this form: a text longer than kMaxInternalLinkLength, a GUID that
// the notebook store could not hold, a name whose escapes are not UTF-8, more
// than five fields, empty or stray pieces between the fields. A refused text
// is no link (element type 0) and nothing of it is used.

inline constexpr qsizetype kMaxInternalLinkLength = 16384;

// A link taken apart.
struct InternalLinkInfo {
    QString notebookGuid;   // none when the text is no link
    QString notebookName;   // escapes removed
    QString containerGuid;  // the element to show: a note link's page, else the element itself
    QString targetGuid;     // the last of the first four fields
    QString extra;          // the fifth field's name part: a bookmark or a play position
    // The notebook file's locator that the link carries, when asked for. The
    // reader only reports it: whether a volume may be mounted or an unknown
    // notebook opened from it is the caller's decision, with the user.
    std::optional<BWFileLocator> locator;
};

// The element type the link points at (0 none, 1 notebook, 2 section, 3 page,
// 4 note, with or without a fifth field), filling the info. A text without the
// scheme logs "This is not an internal link"; a refused one answers 0 and
// leaves the info cleared.
int32_t IdentifyInternalLink(const QString &text, InternalLinkInfo &info, bool wantLocator);

// The link to the element in whichever open notebook holds it; none when none
// does. With guids, its entries are written for the element and then for each
// container above it in place of their own GUIDs.
std::optional<QString> NewLinkToElement(const QString &guid, const QStringList *guids = nullptr);
// The link to an element of a tree, written the same way.
std::optional<QString> NewLinkToElement(const NBElement &element, const QStringList *guids = nullptr);

// The link's path for display: every field becomes the current name of its
// element in the open notebooks (a note's type name in square brackets) or,
// when it is not open, the field's own name without escapes; joined by "/".
// shortText receives, when asked: a section's or page's name, a title note's
// page's safe name, the first line of a text note's text or, for a bookmark
// link, of the text after the bookmark; none for anything else.
QString DisplayTextForInternalLink(const QString &link, std::optional<QString> *shortText = nullptr);

// The first line of the note's text from the bookmark on (the last bookmark
// of that name); none when there is none or it is shorter than 2 characters.
std::optional<QString> ExtractForBookmark(NBTextNote &note, const QString &bookmark);

// The link text to store: only a Save As (mode 2) changes anything. There a
// link to an element of the notebook being saved is made again under the
// GUIDs the save gives its element and containers, its fifth field kept.
// Anything else comes back unchanged.
QString SaveLinkString(SaveInfo &saveInfo, const QString &link);

// For a link whose target the map maps to an element of the notebook: the
// link to that element (its containers' own GUIDs), its fifth field kept.
// None otherwise. Copies of elements under new GUIDs are linked through it.
std::optional<QString> RetargetLinkString(NBNotebookRegistry &notebook, const GuidMap &guidMap,
                                          const QString &link);

class NBNotebook;

// What following a link asks of the application shell: the windows, what they
// show and the maker's contact action. Until the shell installs its own,
// links are followed without windows (notebooks are found and opened only).
class NBLinkShell
{
public:
    virtual ~NBLinkShell() = default;
    virtual void activateApplication() {}
    // Brings the notebook's window to the front.
    virtual void bringToFront(NBNotebook & /*notebook*/) {}
    virtual void selectNotebook(NBNotebook & /*notebook*/) {}
    // Shows the page in the notebook's window; false when it cannot.
    virtual bool selectPage(NBNotebook & /*notebook*/, const QString & /*pageGuid*/) { return true; }
    // Posts "hfquilo.selectText" with the user info to the notebook's window controller.
    virtual void selectText(NBNotebook & /*notebook*/, const QVariantMap & /*userInfo*/) {}
    // The application's action for contacting its maker.
    virtual void contactMaker() {}
};

// Installs the shell (null: none).
void SetLinkShell(NBLinkShell *shell);

// Follows a link: an internal one (taken apart without its locator) inside
// the application, a beep when it names no notebook; any other with
// FollowExternalLink.
void FollowLink(const QString &url, const BWFileLocator *locator, bool open);

// Shows the element an internal link of the type points at: its notebook is
// found among the open ones, the remembered and the notebook folder, else
// the user is asked for it by name; without it, a beep. A notebook link
// selects the notebook; a section link its first page (a missing section
// beeps and the first section is used); a page link the page; a note link
// the page, then the note, at the bookmark or play position of the fifth
// field. A page that cannot be shown beeps.
void FollowInternalLink(int32_t type, const InternalLinkInfo &info);

// Follows an outside link. Without a locator: "mailto:harrowfen" contacts the
// maker; a file address is shown in its folder (opened with open); anything
// else is opened by the desktop. With a locator its file, found where it is
// without ever mounting a volume (else at its stored path), is opened or
// shown. Every failure beeps.
void FollowExternalLink(const QString &url, const BWFileLocator *locator, bool open);
