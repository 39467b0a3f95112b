#pragma once

#include "FormatPanelControllers/NBFormatModelVC.h"

#include "bwKolor.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class NBColorWell;
class NBDrawingNote;
class QCheckBox;

// The frame of the three drawing panels (outline, fill, shadow). A refresh
// keeps the selected drawings the panel can edit and shows the values they
// share (a value they do not share as mixed); a selection notice starts a
// new undo step for the next change. A change of the panel records one
// "Drawing Properties" step per run, redraws each drawing's old and new
// outline and saves it. Colour actions do nothing while the panel itself
// shows colours in its wells.
class NBFormatDrawingVC : public NBFormatModelVC
{
    Q_OBJECT

public:
    using NBFormatModelVC::NBFormatModelVC;

    void selectionChanged(const platform::Notification *notice) override;
    const std::vector<std::shared_ptr<NBDrawingNote>> &zidir() const { return m_zidir; }

protected:
    // Whether the panel edits the drawing (the fill panel leaves open lines out).
    virtual bool keeps(const NBDrawingNote &) const { return true; }
    // Shows what the kept drawings share; called with the colour block set.
    virtual void showValues() = 0;

    // Records undo by the run rule and applies the change to every kept
    // drawing between redraws of its outline, saving each; then refreshes
    // unless told not to.
    void changeDrawings(const std::function<void(NBDrawingNote &)> &change, bool refresh = true);
    // Opens or joins the run's step without changing anything.
    void recordDrawingUndo();
    // Redraws the note's outline, handles and border.
    void invalidate(const NBDrawingNote &note) const;

    bool colorBlocked() const { return m_blockColorChange; }
    // A well shows the colour, or the clear colour when it is mixed or none;
    // the panel's current colour follows.
    void showKolor(NBColorWell *well, std::optional<Kolor> kolor);
    Kolor currentKolor() const { return m_currentKolor; }
    void setCurrentKolor(Kolor kolor) { m_currentKolor = kolor; }

    // The kept drawings' common value; none when they differ.
    template <class Value>
    std::optional<Value> common(const std::function<Value(const NBDrawingNote &)> &read) const
    {
        std::optional<Value> shared;
        for (const std::shared_ptr<NBDrawingNote> &note : m_zidir) {
            const Value value = read(*note);
            if (!shared)
                shared = value;
            else if (!(*shared == value))
                return std::nullopt;
        }
        return shared;
    }
    // A check box showing a common flag: on, off, or mixed (none).
    static void showState(QCheckBox *box, std::optional<bool> state);
    // A box clicked out of the mixed state counts as on.
    static bool wantedState(QCheckBox *box);

    void setBlockColorChange(bool block) { m_blockColorChange = block; }

private:
    std::vector<std::shared_ptr<NBDrawingNote>> m_zidir;
    uint32_t m_undoID = kStartUndoID;
    bool m_blockColorChange = false;
    Kolor m_currentKolor = kNoKolor;
};

// Whether a drawing's colour shows.
inline bool IsVisible(Kolor kolor)
{
    return KolorIsValid(kolor);
}
// Opaque black, what an outline, fill or shadow switched on starts with.
inline constexpr Kolor kDrawingBlack{0x64000000u};
