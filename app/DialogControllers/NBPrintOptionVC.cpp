/*
 * Shows a dialog of print choices and keeps three things in step: its own fields, the shared
 * preferences and the controls. A click or a toggle reaches a setter, which stores the value in a
 * field, writes it to the preferences and calls showChoices to refresh the controls and the
 * summary text. The constructor sends the stored preferences through the same setters, so an
 * opening dialog follows the same rules as a click. Cancel does not undo a choice, since it was
 * written when it was made.
 */
#include "DialogControllers/NBPrintOptionVC.h"

#include "Controllers/NBPrefController.h"
#include "Views/NBPrintView.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QString YesNo(bool value)
{
    return value ? QStringLiteral("Yes") : QStringLiteral("No");
}

} // namespace

NBPrintOptionVC::NBPrintOptionVC(QWidget *parent)
    : QDialog(parent), m_preferences(NBPrefController::sharedInstance()), m_scopes(new QButtonGroup(this)),
      m_scaleBox(new QCheckBox(QStringLiteral("Scale to page"))),
      m_footerBox(new QCheckBox(QStringLiteral("Page ID in footer"))), m_summary(new QLabel)
{
    setWindowTitle(title());
    setObjectName(QStringLiteral("PrintOptionsView"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("What to print:")));
    const std::pair<const char *, int32_t> scopes[] = {{"Current page", kPrintCurrentPage},
                                                       {"Entire section", kPrintSection},
                                                       {"Entire notebook", kPrintNotebook}};
    for (const auto &[name, scope] : scopes) {
        auto *button = new QRadioButton(QString::fromLatin1(name));
        // The scope doubles as the button's id in the group, so idClicked hands setPrintScope the
        // value directly and showChoices can look the button up by it.
        m_scopes->addButton(button, scope);
        layout->addWidget(button);
    }
    m_scaleBox->setObjectName(QStringLiteral("scaleToFit"));
    m_footerBox->setObjectName(QStringLiteral("pageFooter"));
    layout->addWidget(m_scaleBox);
    layout->addWidget(m_footerBox);
    m_summary->setObjectName(QStringLiteral("summary"));
    layout->addWidget(m_summary);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Print\u2026"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // idClicked comes from a person's click and not from setChecked, so showChoices can check a
    // radio button without landing back in setPrintScope.
    connect(m_scopes, &QButtonGroup::idClicked, this, &NBPrintOptionVC::setPrintScope);
    connect(m_scaleBox, &QCheckBox::toggled, this, &NBPrintOptionVC::setScaleToFit);
    connect(m_footerBox, &QCheckBox::toggled, this, &NBPrintOptionVC::setPageFooter);

    setPrintScope(m_preferences.printScope());
    // Read after setPrintScope, which has by then written false to the preferences if the stored
    // scope was not the current page.
    setScaleToFit(m_preferences.scaleToFit());
    setPageFooter(m_preferences.pageFooter());
}

void NBPrintOptionVC::setPrintScope(int32_t scope)
{
    m_printScope = scope;
    m_preferences.setPrintScope(scope);
    // A section or a notebook is printed sheet by sheet, never scaled.
    if (scope != kPrintCurrentPage)
        setScaleToFit(false);
    // For a section or a notebook setScaleToFit has already refreshed once, so summaryChanged goes
    // out twice for one choice, both times with the new scope in place.
    showChoices();
}

void NBPrintOptionVC::setScaleToFit(bool scale)
{
    m_scaleToFit = scale;
    m_preferences.setScaleToFit(scale);
    showChoices();
}

void NBPrintOptionVC::setPageFooter(bool footer)
{
    m_pageFooter = footer;
    m_preferences.setPageFooter(footer);
    showChoices();
}

QString NBPrintOptionVC::title()
{
    return QApplication::applicationName();
}

std::vector<std::pair<QString, QString>> NBPrintOptionVC::localizedSummaryItems() const
{
    // Also stands for a stored scope that is none of the three, matching the radio button that
    // showChoices checks then.
    QString scope = QStringLiteral("Current page");
    if (m_printScope == kPrintSection)
        scope = QStringLiteral("Entire section");
    else if (m_printScope == kPrintNotebook)
        scope = QStringLiteral("Entire notebook");
    return {{QStringLiteral("What to print"), scope},
            {QStringLiteral("Scale to page"), YesNo(m_scaleToFit)},
            {QStringLiteral("Page ID in footer"), YesNo(m_pageFooter)}};
}

void NBPrintOptionVC::showChoices()
{
    // setChecked emits toggled when the state changes, which would call the setters and come back
    // here in the middle of the refresh. The blockers last until the method returns.
    const QSignalBlocker quietScale(m_scaleBox);
    const QSignalBlocker quietFooter(m_footerBox);
    // A stored scope outside the three prints the current page.
    if (QAbstractButton *button = m_scopes->button(m_printScope))
        button->setChecked(true);
    else
        m_scopes->button(kPrintCurrentPage)->setChecked(true);
    m_scaleBox->setChecked(m_scaleToFit);
    m_footerBox->setChecked(m_pageFooter);
    QStringList lines;
    for (const auto &[name, description] : localizedSummaryItems())
        lines.append(name + QStringLiteral(": ") + description);
    m_summary->setText(lines.join(u'\n'));
    Q_EMIT summaryChanged();
}
