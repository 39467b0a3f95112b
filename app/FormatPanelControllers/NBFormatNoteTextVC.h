#pragma once

#include "FormatPanelControllers/NBFormatModelVC.h"

#include "bwKolor.h"

#include <QFont>

#include <functional>

#include <memory>
#include <optional>
#include <vector>

class NBColorWell;
struct LumaretDoc;
class NBTextNote;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

// The whole text of the selected text and title zidir (not a selection in
// a text): its default font and colour, its default tab width, whether its
// bookmarks show and whether its spelling is checked. Every change reaches
// every selected text; a value they do not share shows as mixed. A run of
// changes to the two boxes, or to the tab width, with nothing else done in
// between, is one undo step.
class NBFormatNoteTextVC : public NBFormatModelVC
{
    Q_OBJECT

public:
    using NBFormatModelVC::NBFormatModelVC;
    ~NBFormatNoteTextVC() override;

    void selectionChanged(const platform::Notification *notice) override;
    void unitsChanged(const platform::Notification &notice) override;

    void toggleSpell();
    void toggleBookmarks();
    void setDefaultTab(QWidget *sender);
    void setTextColor();
    void showFontPanel();
    void changeFont(const QFont &font);
    // Gives all text of the selected zidir the panel's font.
    void enforceFont();
    void removeHiddenFormats();

    // The selected texts whose documents are loaded.
    const std::vector<std::shared_ptr<NBTextNote>> &zidir() const { return m_zidir; }
    bool haveZidir() const { return !m_zidir.empty(); }
    // The texts' common default font; none when they differ.
    const std::optional<QFont> &font() const { return m_font; }

    QCheckBox *spellButton() const { return m_spellButton; }
    QCheckBox *bookmarksButton() const { return m_bookmarksButton; }
    QLabel *fontDisplayField() const { return m_fontDisplayField; }
    QLineEdit *defaultTabField() const { return m_defaultTabField; }
    QSlider *defaultTabSlider() const { return m_defaultTabSlider; }
    NBColorWell *textColorSwatch() const { return m_textColorSwatch; }

protected:
    QWidget *loadView() override;
    void awakeFromNib() override;

private:
    void setFontDescription();
    // Records the run's step of the selected zidir, per the run rule.
    void recordRun(uint32_t &runID);
    // Changes the note's engine record and lays its whole text out again.
    static void layOutAgain(NBTextNote &note, const std::function<void(LumaretDoc &)> &change);

    QCheckBox *m_spellButton = nullptr;
    QCheckBox *m_bookmarksButton = nullptr;
    QLabel *m_fontDisplayField = nullptr;
    QLineEdit *m_defaultTabField = nullptr;
    QSlider *m_defaultTabSlider = nullptr;
    NBColorWell *m_textColorSwatch = nullptr;
    std::vector<std::shared_ptr<NBTextNote>> m_zidir;
    std::optional<QFont> m_font;
    Kolor m_currentKolor = kNoKolor;
    uint32_t m_flagUndoID = kStartUndoID;
    uint32_t m_tabUndoID = kStartUndoID;
};
