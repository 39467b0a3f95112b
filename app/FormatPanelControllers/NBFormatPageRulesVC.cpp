/*
 * Offers the page's rule lines or grid as one group of radio buttons and stores the chosen kind in
 * the page. The button id is the rule kind itself, so showRule finds the button from the page and
 * changeRule reads the kind from the group without a table between them. A click records undo,
 * saves and sends notices; the rule-lines notice, from here or elsewhere, leads back to showRule.
 */
#include "FormatPanelControllers/NBFormatPageRulesVC.h"

#include "FormatPanelControllers/NBModelPanelControls.h"

#include "Model/NBNotebookNotices.h"
#include "Model/NBPage.h"
#include "Model/NBUndo.h"
#include "NotificationCenter.h"
#include "Views/NBPageView.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>
#include <QSignalBlocker>

#include <array>

namespace {

// By rule kind: ruled lines 1 to 4, grids 5 to 8.
constexpr std::array<const char *, 9> kRuleTitles = {
    "None",        "Lines 18 pt", "Lines 32 pt", "Lines 40 pt", "Lines 54 pt",
    "Grid 18 pt",  "Grid 36 pt",  "Grid 54 pt",  "Grid 72 pt",
};

} // namespace

QWidget *NBFormatPageRulesVC::loadView()
{
    auto *view = new QWidget;
    auto *grid = new QGridLayout(view);
    m_ruleOptions = new QButtonGroup(view);
    for (int kind = 0; kind < int(kRuleTitles.size()); ++kind) {
        auto *option = new QRadioButton(QString::fromLatin1(kRuleTitles[size_t(kind)]), view);
        // The id must stay equal to the index in kRuleTitles, as it is the number stored in the
        // page.
        m_ruleOptions->addButton(option, kind);
        // Lines in the first column, the grids beside them.
        const int row = kind == 0 ? 0 : (kind - 1) % 4 + 1;
        // Kind 4 lands in row 4 of column 0, kind 5 in row 1 of column 1 and kind 8 in row 4 of
        // column 1; kind 0 has row 0 to itself.
        const int column = kind <= 4 ? 0 : 1;
        grid->addWidget(option, row, column);
    }
    FinishPanelView(*view, QStringLiteral("Rule Lines"));
    return view;
}

void NBFormatPageRulesVC::awakeFromNib()
{
    {
        const QSignalBlocker quiet(m_ruleOptions);
        NBFormatModelVC::awakeFromNib();
    }
    connect(m_ruleOptions, &QButtonGroup::idClicked, this, &NBFormatPageRulesVC::changeRule);
    platform::Center().addObserver(this, QStringLiteral("hfquilo.ruleLines"), nullptr,
                                   [this](const platform::Notification &notice) {
                                       // showRule uses the page unchecked, so its callers test for
                                       // one.
                                       if (page() && NotebookOfNotice(notice.userInfo) == notebook())
                                           showRule();
                                   });
}

void NBFormatPageRulesVC::selectionChanged(const platform::Notification *notice)
{
    if (!page() || isForeignNotice(notice) || m_pageGuid == page()->guid())
        return;
    m_pageGuid = page()->guid();
    showRule();
}

void NBFormatPageRulesVC::showRule()
{
    const QSignalBlocker quiet(m_ruleOptions);
    // button() gives null for an id that no button has.
    if (QAbstractButton *option = m_ruleOptions->button(page()->ruleLine())) {
        option->setChecked(true);
        return;
    }
    // A kind this program does not know selects nothing.
    m_ruleOptions->setExclusive(false);
    // Qt refuses to uncheck the checked button of an exclusive group, so exclusivity is off just
    // for this step.
    if (QAbstractButton *checked = m_ruleOptions->checkedButton())
        checked->setChecked(false);
    m_ruleOptions->setExclusive(true);
}

void NBFormatPageRulesVC::changeRule()
{
    const std::shared_ptr<NBPage> &shown = page();
    if (!shown)
        return;
    // Comes before setRuleLine, while the page still has the old kind.
    recordUndo(m_ruleUndoID, kUndoElement, kUndoNameRuleLines, {shown->guid()});
    shown->setRuleLine(m_ruleOptions->checkedId());
    saveElement(shown);
    platform::Center().postNotification(QStringLiteral("hfquilo.snapLineHeight"), shown.get());
    // The page basics panel listens for this too, since its align box depends on the rule kind.
    announceModelChange(QStringLiteral("hfquilo.ruleLines"));
    if (NBPageView *view = pageView())
        view->update();
}
