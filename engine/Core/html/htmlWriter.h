#pragma once

#include "document/LumaretDoc.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

struct PictureEntry;

// Writing the text of a document as HTML with a CSS style sheet: a stand-alone
// page, or the body and classes a host page places (the notebook export).
// Formatting travels as classes, one per character record (".c") and one per
// paragraph record (".p"), named "c<document number>_<record>": the separator
// keeps the classes of documents 1 and 11 apart on one host page.

// A link to a bookmark written into the text. Its href holds the placeholder
// kHtmlLinkPlaceholder, the link number and "#": the host puts the page that
// holds the bookmark in its place.
struct HtmlLinkEntry
{
    int32_t pageIndex;  // of the page that holds the link; -1 on a host's page
    int32_t linkNumber;  // its index in the list
    uint32_t bookmarkIndex;  // of the target
    QString targetGuid;  // the target element's; empty for the writer's entries
    QString anchor;  // the target bookmark's GUID
};

inline constexpr char kHtmlLinkPlaceholder[] = "&#&";

// What the host supplies: the file name under which a picture goes into the
// images folder (empty when it cannot be named: the export fails), and the
// address a link's URL is written as. Either may be empty: pictures are then
// saved as "Picture<n>", URLs written as they are. A redirected address may
// begin with kHtmlLinkPlaceholder, which is written unescaped for the host to
// resolve; the rest of it, and every address left as it was, is escaped.
struct HtmlHost
{
    std::function<QString(const PictureEntry &picture, uint32_t pictureIndex)> imageFileName;
    std::function<QString(const QString &url)> linkRedirect;
};

// Writes the document's text as a page titled title: at path when it holds no
// pictures, else as "index.html" in a new folder named after path without its
// extension, the pictures in its "images" folder. False with the reason in
// error when a folder, a picture or the page cannot be written; a folder that
// already exists is not written into.
bool SaveToHTML(LumaretDoc *document, const QString &path, const QString &title, QString *error);

// Appends the document's classes to css and its body to body, for a host page
// that writes the head and closing tags and resolves the bookmark links it
// finds in links. Pictures go into imagesFolder (the page names them
// "images/<name>"). False with the reason in error when a picture cannot be
// named or saved; what was written up to it stays.
bool HostedSaveToHTML(LumaretDoc *document, QString *body, QString *css, std::vector<HtmlLinkEntry> *links,
                      const QString &imagesFolder, int32_t documentNumber, const HtmlHost &host, QString *error);
