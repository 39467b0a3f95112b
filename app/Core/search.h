#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <memory>

class BWImage;
class NBNote;
class NBPage;

// Whether one note matches the criteria of a search across notebooks, the
// work that costs, and the found-page records a match becomes. A note view
// without text of its own runs the same comparison to find a string in its
// note as a whole.
//
// Audio zidir match by their title, file zidir by their file's name, link
// zidir by their title or, failing that, their address (never an internal
// "hfquilo:" address); web zidir never match; drawing, image and video zidir
// match only a search without string (a tag search), shown by a substitute.
// Text and title zidir are matched by the engine's own find on a temporary
// document of their text; a search without string lists their tags, and a
// bookmark list their bookmarks. PDF zidir are matched in their document's text.

// A found-page record: "guid", "page_name", "section_name", "notebook",
// "notebook_name", and for a match in a note "text_note", "tag", "extract",
// "range" (a list of position and length), "image" (a std::shared_ptr<BWImage>),
// "bookmark".
using NBFoundPage = QVariantMap;

Q_DECLARE_METATYPE(std::shared_ptr<BWImage>)

// What a search looks for, where it stands and what its pass found.
struct NBSearchState {
    // 0 all open notebooks, 1 the notebook, 2 the section, 3 the page shown.
    int32_t searchScope = 0;
    QString string;
    // The string with its straight quotes made typographic (SecondSearchString);
    // empty when that changes nothing.
    QString secondString;
    // The one tag searched for, or empty.
    QString tagGuid;
    // The date range as day indexes; both 0 without one.
    int32_t startDate = 0;
    int32_t endDate = 0;
    bool useModDate = false;
    bool searchTags = false;
    bool searchBookmarks = false;
    bool wholeWords = false;
    bool ignoreCase = false;
    // Where the walk stands: empty currentNotebook once the search finished.
    QString currentNotebook;
    QString currentSection;
    QString currentPage;
    uint64_t sectionIndex = 0;
    uint64_t pageIndex = 0;
    uint64_t noteIndex = 0;
    // Progress: the pages and zidir to visit, and those visited.
    uint64_t itemsToSearch = 0;
    uint64_t itemsSearched = 0;
    // Work units spent in the current pass: 1 per page, 5 per note, 10 per
    // text note, 100 per PDF note, 2 per started 1024 characters of other text.
    uint64_t throttle = 0;
    // The pages found in the current pass.
    QList<NBFoundPage> results;
};

// No position: the text is shown whole and no range is recorded.
inline constexpr uint32_t kNoFoundPosition = 0xFFFFFFFF;

// What a comparison found in one note.
struct NBFoundNote {
    QString noteGuid;
    // The tag that made the note match, or empty.
    QString tagGuid;
    // The text the match was made in, or to be shown; null for none.
    QString text;
    // Where the match lies in the note, and where inside text it starts.
    uint32_t position = kNoFoundPosition;
    uint32_t keyStart = 0;
    uint32_t keyLength = 0;
    // A picture shown instead of text, or null.
    std::shared_ptr<BWImage> image;
};

// The search string with its straight quotes replaced by the user's
// typographic quotes, as if it followed a space; empty when nothing changes.
QString SecondSearchString(const QString &string);

// Whether the note matches the state's criteria; fills found. Tag searches
// and bookmark lists over text zidir append their records to the state's
// results themselves and answer false.
bool _CompareNoteCore(NBSearchState &state, NBNote &note, NBFoundNote &found);

// Matches the state's string against found.text: without string everything
// matches at 0; with whole words an occurrence must start and end at word
// limits (an apostrophe joins a word); failing that, the second string
// anywhere. Counts its work in the state.
bool _CompareString(NBSearchState &state, NBFoundNote &found);

// The first occurrence of string in text at or after start; kNoFoundPosition
// when there is none, when start is not inside the text or the string is empty.
uint32_t _PositionOfString(const QString &text, const QString &string, uint32_t start, bool ignoreCase);

// A found-page record with the page's and its section's and notebook's names
// and GUIDs; empty when no open notebook holds the page.
NBFoundPage NewFoundPageDict(const QString &pageGuid);

// Appends the record of the page with what the comparison found; nothing
// when the page can no longer be found.
void _RecordFoundPage(const NBSearchState &state, const NBPage &page, const NBFoundNote &found,
                      QList<NBFoundPage> &results);

// The text or picture that stands for a note without text in tag results.
void _GetTagResultForNontextualNote(NBNote &note, QString &text, std::shared_ptr<BWImage> &image);

// The image itself when it is narrower than 240 and lower than 72 points;
// otherwise a 240 x 72 image holding it scaled down and centred.
std::shared_ptr<BWImage> _ScaleDownSearchImage(const std::shared_ptr<BWImage> &image);

// A title or snippet as one line of the results: tabs become spaces.
QString WithoutTabs(QString text);
