/*
 * Declares a pane that answers a property view's questions itself: two levels, no names, no top
 * line and no closing. The pane only hosts the view, and the view draws its content from these
 * answers.
 */
#pragma once

#include "BWPropertyView.h"

#include <QWidget>

class NBWorkbenchOwner;

// The workbench's favourites: the favourite notebooks above the favourite
// links, both always open. Main thread only.
class NBWorkbenchFavoriteVC : public QWidget, public BWPropertyViewDelegate
{
    Q_OBJECT

public:
    explicit NBWorkbenchFavoriteVC(NBWorkbenchOwner *owner, QWidget *parent = nullptr);
    ~NBWorkbenchFavoriteVC() override;

    BWPropertyView *propertyView() const { return m_propertyView; }

    // BWPropertyViewDelegate.
    uint64_t numberOfLevelsInPropertyView(BWPropertyView &) override { return 2; }
    // Makes a new controller on each call, and returns null for a level of 2 or more.
    BWViewController *controllerForLevel(BWPropertyView &view, uint64_t level) override;
    std::optional<QString> nameForLevel(BWPropertyView &, uint64_t) override { return std::nullopt; }
    bool propertyViewShouldDrawTopLine(BWPropertyView &) override { return false; }
    bool mayCloseLevel(BWPropertyView &, uint64_t) override { return false; }

private:
    BWPropertyView *m_propertyView;
};
