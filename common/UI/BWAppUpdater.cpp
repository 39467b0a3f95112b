#include "BWAppUpdater.h"

#include "bwLog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QSettings>
#include <QVBoxLayout>

BWAppUpdater &BWAppUpdater::sharedInstance()
{
    static BWAppUpdater *updater = new BWAppUpdater;
    return *updater;
}

BWAppUpdater::BWAppUpdater()
    : BWCheckDialog(QStringLiteral("Check for Updates"), 86400)
    , m_executableName(QStringLiteral("Wenlow ") + QCoreApplication::applicationName())
    , m_shortVersion(QCoreApplication::applicationVersion())
{
    const auto shared = SharedDomainSettings();
    const qint64 last = ApplicationUserDefaults()->value(kLastCheckKey).toString().toLongLong();
    if (last != 0)
        m_lastCheckDate = QDateTime::fromSecsSinceEpoch(last);

    auto *main = new QWidget;
    addPane(main);
    addLabel(main, QStringLiteral("*** can look for a newer version on the maker's downloads page."));
    addAutoCheckBox(main, QStringLiteral("Check automatically"), kAutoUpdateKey);
    m_checkMonthly = new QCheckBox(QStringLiteral("Monthly instead of weekly"), main);
    m_checkMonthly->setChecked(shared->value(kMonthlyKey, false).toBool());
    main->layout()->addWidget(m_checkMonthly);
    addButtons(main, true, QStringLiteral("Check Now"));

    addCheckingPane(QStringLiteral("Checking for a newer version of ***\u2026"));

    auto *available = new QWidget;
    addPane(available);
    m_availableTemplate = QStringLiteral("Version ### of *** is available from the maker's downloads page.");
    m_availableField = addLabel(available, m_availableTemplate);
    m_availableTemplate = m_availableField->text();
    addButtons(available, false, QStringLiteral("OK"));

    auto *upToDate = new QWidget;
    addPane(upToDate);
    addLabel(upToDate, QStringLiteral("*** is up to date."));
    addButtons(upToDate, false, QStringLiteral("OK"));

    auto *failed = new QWidget;
    addPane(failed);
    addLabel(failed, QStringLiteral("*** could not check for a newer version. Please try again later."));
    addButtons(failed, false, QStringLiteral("OK"));

    connect(&m_fetch, &BWUpdateFetch::finished, this, &BWAppUpdater::checkFinished);
}

void BWAppUpdater::setApplication(const QString &executableName, const QString &shortVersion)
{
    m_executableName = executableName;
    m_shortVersion = shortVersion;
}

void BWAppUpdater::displayUpdateDialog()
{
    presentPane(MainPane);
}

void BWAppUpdater::done(int result)
{
    SharedDomainSettings()->setValue(kMonthlyKey, m_checkMonthly->isChecked());
    BWCheckDialog::done(result);
}

void BWAppUpdater::startCheck(bool reportFailure)
{
    if (m_fetch.isWorking())
        return;
    m_reportFailure = reportFailure;
    m_updatePath.clear();
    m_version.reset();
    if (!startFetch(kDownloadsPageKey))
        reportCheckResults(false);
}

void BWAppUpdater::autoCheckTimerFired()
{
    if (m_fetch.isWorking() || isVisible())
        return;
    if (!UpdateCheckDue(m_lastCheckDate, m_checkMonthly->isChecked(), QDateTime::currentDateTime()))
        return;
    startCheck(false);
}

void BWAppUpdater::checkNow()
{
    startCheck(true);
}

void BWAppUpdater::checkFinished(const std::optional<QByteArray> &page)
{
    bool success = false;
    if (page) {
        const std::optional<QString> word = ApplicationWord(m_executableName);
        const std::optional<BWVersion> current = ParseApplicationVersion(m_shortVersion);
        const QString text = QString::fromUtf8(*page);
        const bool decoded = text.toUtf8() == *page;
        const std::optional<BWInstallerLink> best =
            word && current && decoded ? BestInstallerLink(text, *word) : std::nullopt;
        if (best) {
            success = true;
            m_version = best->version;
            if (best->version.number() > current->number()) {
                const QString address = SharedDomainSettings()->value(kDownloadsPageKey).toString();
                m_updatePath = QStringLiteral("%1/%2").arg(address, best->link);
            }
        }
    }
    if (!success && !m_reportFailure)
        return;
    reportCheckResults(success);
}

QString BWAppUpdater::availableText() const
{
    return m_availableField->text();
}

void BWAppUpdater::reportCheckResults(bool success)
{
    if (success) {
        m_lastCheckDate = QDateTime::currentDateTime();
        const auto defaults = ApplicationUserDefaults();
        defaults->setValue(kLastCheckKey, QString::number(m_lastCheckDate->toSecsSinceEpoch()));
        defaults->sync();
    }
    int pane = -1;
    if (!m_updatePath.isEmpty()) {
        if (!m_availableTemplate.contains(QStringLiteral("###")))
            LogString("Missing version placeholder");
        QString text = m_availableTemplate;
        text.replace(QStringLiteral("###"), m_version->displayString());
        m_availableField->setText(text + QStringLiteral("\n") + m_updatePath);
        pane = AvailablePane;
    } else if (m_reportFailure) {
        pane = success ? UpToDatePane : CheckFailPane;
    }
    if (pane >= 0)
        presentPane(pane);
}
