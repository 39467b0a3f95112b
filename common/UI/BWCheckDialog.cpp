#include "BWCheckDialog.h"

#include "bwUISupport.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

std::unique_ptr<QSettings> SharedDomainSettings()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QStringLiteral("com.harrowfen.shared"));
}

std::unique_ptr<QSettings> ApplicationUserDefaults()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QCoreApplication::applicationName());
}

BWCheckDialog::BWCheckDialog(const QString &title, int timerSeconds)
    : m_panes(new QStackedWidget(this))
    , m_timer(new QTimer(this))
{
    setWindowTitle(title);
    setWindowModality(Qt::ApplicationModal);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_panes);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_timer->setInterval(timerSeconds * 1000);
    connect(m_timer, &QTimer::timeout, this, [this] { autoCheckTimerFired(); });
    connect(this, &QDialog::rejected, this, [this] { m_fetch.cancel(); });
}

int BWCheckDialog::currentPane() const
{
    return m_panes->currentIndex();
}

int BWCheckDialog::addPane(QWidget *pane)
{
    if (!pane->layout())
        new QVBoxLayout(pane);
    return m_panes->addWidget(pane);
}

QLabel *BWCheckDialog::addLabel(QWidget *pane, const QString &text)
{
    QString shown = text;
    shown.replace(QStringLiteral("***"), QCoreApplication::applicationName());
    auto *label = new QLabel(shown, pane);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    label->setOpenExternalLinks(false);
    pane->layout()->addWidget(label);
    return label;
}

void BWCheckDialog::addButtons(QWidget *pane, bool withCancel, const QString &proceedTitle)
{
    auto *buttons = new QDialogButtonBox(pane);
    QPushButton *proceedButton = buttons->addButton(proceedTitle, QDialogButtonBox::AcceptRole);
    proceedButton->setDefault(true);
    connect(proceedButton, &QPushButton::clicked, this, [this] { proceed(); });
    if (withCancel)
        connect(buttons->addButton(QDialogButtonBox::Cancel), &QPushButton::clicked, this, [this] { reject(); });
    pane->layout()->addWidget(buttons);
}

void BWCheckDialog::addAutoCheckBox(QWidget *pane, const QString &title, const QString &key)
{
    m_autoCheckKey = key;
    m_autoCheck = new QCheckBox(title, pane);
    m_autoCheck->setChecked(SharedDomainSettings()->value(key, false).toBool());
    pane->layout()->addWidget(m_autoCheck);
}

void BWCheckDialog::addCheckingPane(const QString &text)
{
    auto *checking = new QWidget;
    addPane(checking);
    addLabel(checking, text);
    auto *spinner = new QProgressBar(checking);
    spinner->setRange(0, 0);
    checking->layout()->addWidget(spinner);
    addButtons(checking, false, QStringLiteral("Cancel"));
}

void BWCheckDialog::setPane(int pane)
{
    m_panes->setCurrentIndex(pane);
}

void BWCheckDialog::presentPane(int pane)
{
    setPane(pane);
    if (isVisible())
        return;
    adjustSize();
    CentreWindowOnScreen(this);
    show();
    raise();
    activateWindow();
}

void BWCheckDialog::proceed()
{
    switch (currentPane()) {
    case MainPane:
        setPane(CheckingPane);
        checkNow();
        break;
    case CheckingPane:
        reject();
        break;
    default:
        accept();
    }
}

bool BWCheckDialog::startFetch(const QString &pageKey)
{
    const std::optional<QUrl> page =
        BWUpdateFetch::pageAddress(pageKey, SharedDomainSettings()->value(pageKey).toString());
    return page && m_fetch.start(*page);
}

void BWCheckDialog::startAutoCheck()
{
    if (!m_autoCheck->isChecked()) {
        m_timer->stop();
        return;
    }
    if (m_timer->isActive())
        return;
    m_timer->start();
    autoCheckTimerFired();
}

void BWCheckDialog::done(int result)
{
    QDialog::done(result);
    SharedDomainSettings()->setValue(m_autoCheckKey, m_autoCheck->isChecked());
    startAutoCheck();
}
