#pragma once

#include "Views/NBStatusBarController.h"
#include "Views/NBStatusBarView.h"

#include "BWToolbarSegments.h"

// The tabs of the status bar's segment bars as the tests give them: the
// twelve drawing tools by number, the recorder's five tabs. A click on the
// recorder goes to the controller, when one is given.
class StatusBarSegments : public BWToolbarSegmentsDelegate
{
public:
    QList<BWSegmentContent> tabsForSegments(BWToolbarSegments &bar) override
    {
        QList<BWSegmentContent> tabs;
        if (bar.barTag() == NBStatusBarView::kDrawingToolsTag) {
            for (int tool = 0; tool < 12; ++tool)
                tabs.append(QString::number(tool));
            return tabs;
        }
        return {NBStatusBarController::playImage(), QStringLiteral("Stop"), QStringLiteral("0:00:00"),
                QStringLiteral("Rewind"), QStringLiteral("\u273d")};
    }
    void tabWasSelected(uint64_t index, BWToolbarSegments &bar) override
    {
        if (bar.barTag() == NBStatusBarView::kRecorderTag && controller)
            controller->respondToRecorderControl(int64_t(index));
    }

    NBStatusBarController *controller = nullptr;
};
