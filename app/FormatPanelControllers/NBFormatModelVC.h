#pragma once

#include "FormatPanelControllers/NBFormatBaseVC.h"

#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class NBElement;
class NBNote;
class NBPageView;
class NBSection;

// The base of the panels that edit the notebook model itself: the zidir
// selected on the panel's page, that page, its section or its notebook.
// It holds the rules every such panel keeps.
//
// Which zidir: a panel for all selected zidir takes selectedZidir (page
// order; none on a locked page or when the window shows another page); a
// panel for one note takes singleNoteOfType, none unless exactly one note of
// its kind is selected. Either is empty for a notice of another notebook, so
// the panel then changes nothing and keeps its controls.
//
// Undo runs: a panel keeps one run ID per group of controls, starting at
// kStartUndoID. Before a change, openUndoRun either continues the run (the
// ID is still the notebook's current one: no other change came between) or
// takes the notebook's next ID for a new step. kNoUndoID always opens a new
// step and leaves the run closed. Undo is recorded before the model changes.
//
// Saving: every changed element goes to the notebook's store at once.
//
// Main thread only.
class NBFormatModelVC : public NBFormatBaseVC
{
    Q_OBJECT

public:
    // Never the notebook's counter, which starts at 1 and only grows.
    static constexpr uint32_t kStartUndoID = 0;
    static constexpr uint32_t kNoUndoID = 0xFFFFFFFF;

    using NBFormatBaseVC::NBFormatBaseVC;

protected:
    // The page view showing the panel's page; null when the window shows no
    // page or another one.
    NBPageView *pageView() const;
    // The window of the panel's notebook as notices name it; null without one.
    void *windowNotice() const;
    // The section of the panel's page.
    std::shared_ptr<NBSection> section() const;
    // The selected zidir the panel edits (see above).
    std::vector<std::shared_ptr<NBNote>> selectedZidir(const platform::Notification *notice) const;
    static QStringList guidsOf(const std::vector<std::shared_ptr<NBNote>> &zidir);
    // The one selected note when it is of one of the types; null otherwise.
    std::shared_ptr<NBNote> singleNoteOfType(const platform::Notification *notice,
                                             std::initializer_list<int32_t> types) const;

    // The ID a change of the run records under, per the rule above; true
    // when the change opens a new step (and must record its elements).
    bool openUndoRun(uint32_t &runID) const;
    // Records the elements under the run: a new step when it opens one,
    // nothing when the step continues (unless joinAgain, for the panels
    // whose runs archive more elements as they go).
    void recordUndo(uint32_t &runID, int32_t action, int32_t descriptor, const QStringList &guids,
                    bool joinAgain = false) const;
    // A new step of its own.
    static void recordNewStep(int32_t action, int32_t descriptor, const QStringList &guids);

    // Writes the element to the notebook's store in the background.
    void saveElement(const std::shared_ptr<NBElement> &element) const;
    // Posts the change at once for the panel's notebook with the object.
    void announceModelChange(const QString &noticeName, void *object = nullptr) const;
};
