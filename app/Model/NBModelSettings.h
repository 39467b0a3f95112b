#pragma once

#include "Model/NBDateText.h"
#include "bwKolor.h"

#include <QSizeF>
#include <QString>

#include <cstdint>

// The user preferences the model reads, kept by the preferences controller
// above the model. The controller installs itself at start (null removes
// it); until then, and in tests that install none, the preferences' own
// defaults answer.
class NBModelSettings
{
public:
    virtual ~NBModelSettings() = default;
    // How many backups to keep; 0 makes none.
    virtual uint64_t backupCount() const { return 5; }
    // 2 weekly, 3 daily, 4 hourly; below 2 no automatic backups.
    virtual int32_t backupFrequency() const { return 3; }
    // Whether the built-in tags are listed on tag menus.
    virtual bool showDefaultTags() const { return true; }
    // What Ctrl+number does in text; 4 applies tags.
    virtual int32_t commandNumFunction() const { return 0; }
    // The version of the application that ran last (4 is this one's).
    virtual int64_t lastRunVersion() const { return 4; }
    // The icon size of new file notes and the font size of new link notes, in points.
    virtual uint64_t fileIconSize() const { return 128; }
    virtual uint64_t defaultLinkSize() const { return 12; }

    // Text zidir.
    // The user's default font: its name and size in points.
    virtual QString defaultFontName() const { return QStringLiteral("Helvetica"); }
    virtual double defaultFontSize() const { return 12; }
    // The colour of new text; kNoKolor for none.
    virtual Kolor defaultColor() const { return Kolor(0, 0, 0, 100); }
    virtual Kolor floaterBackgroundKolor() const { return Kolor(255, 255, 255, 100); }
    // The default tab width, EMU.
    virtual int32_t defaultTabWidth() const { return 457200; }
    virtual bool allowDarkMode() const { return false; }
    // Whether the dark appearance is in force now (an answer of the desktop).
    virtual bool darkAppearance() const { return false; }
    virtual bool autoLists() const { return true; }
    virtual bool smartLinks() const { return true; }
    virtual bool checkSpelling() const { return true; }
    virtual bool correctSpelling() const { return false; }
    // The text of function key index + 1 (index 0 to 11); empty for none.
    virtual QString shortcutForFkey(uint32_t) const { return QString(); }
    // The arithmetic typed before "=".
    virtual bool autoCalculate() const { return true; }
    virtual bool RPNCalculator() const { return false; }
    virtual bool useDegrees() const { return false; }
    virtual bool allowScientific() const { return true; }
    virtual int32_t significantDigits() const { return 6; }

    // Making zidir from files, drops and the pasteboard.
    // Where a dropped or opened file goes (0 a new scratchpad page, 1 a new
    // page in the current section, 2 the current page, 3 nowhere).
    virtual int32_t dropOption() const { return 0; }
    // Every file becomes a file note; files of file zidir are copied in.
    virtual bool dropAsIcon() const { return false; }
    virtual bool importFileIcons() const { return false; }
    virtual bool useFilePreview() const { return false; }
    virtual bool newTextBorder() const { return false; }
    // New text zidir and pasted text start with a line of the date text,
    // made by the insert-date dialog's choices.
    virtual bool newTextDate() const { return false; }
    virtual DateTextOptions dateTextOptions() const { return {}; }
    virtual bool preferWebPages() const { return false; }
    virtual bool preferPDFImages() const { return false; }
    virtual bool singlePagePDFAsImage() const { return false; }
    // 0 one PDF note, 1 an image note per page, 2 a PDF note per page, 3 a
    // PDF note per page, each on a new page.
    virtual int32_t pdfImportOption() const { return 0; }
    // Percent; the space between page zidir in EMU.
    virtual int64_t pdfScale() const { return 100; }
    virtual int32_t pdfInterval() const { return 0; }
    // A note type's default width and height; 0 when not set.
    virtual QSizeF defaultSizeForNoteType(int32_t /*noteType*/) const { return QSizeF(0, 0); }
};

void SetModelSettings(const NBModelSettings *settings);
// The installed settings, or the defaults.
const NBModelSettings &ModelSettings();
