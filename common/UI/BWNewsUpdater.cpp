#include "BWNewsUpdater.h"

#include "BWNewsText.h"
#include "bwLog.h"

#include <QLabel>
#include <QSettings>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

const QString kMainTitle = QStringLiteral("Check for Harrowfen News");

DayIndex _storedDay(const QString &key)
{
    return SharedDomainSettings()->value(key, 0).toInt();
}

}  // namespace

BWNewsUpdater &BWNewsUpdater::sharedInstance()
{
    static BWNewsUpdater *updater = new BWNewsUpdater;
    return *updater;
}

BWNewsUpdater::BWNewsUpdater()
    : BWCheckDialog(kMainTitle, 3600)
    , m_today(DayIndexForDate(QDateTime::currentDateTime()))
{
    auto *main = new QWidget;
    addPane(main);
    const QString page = SharedDomainSettings()->value(kNewsPageKey).toString();
    QLabel *link = addLabel(main, page.isEmpty() ? QString()
                                                 : QStringLiteral("<a href=\"%1\">Harrowfen news page</a>")
                                                       .arg(page.toHtmlEscaped()));
    link->setOpenExternalLinks(true);
    m_lastCheckField = addLabel(main, QString());
    m_lastUpdateField = addLabel(main, QString());
    addAutoCheckBox(main, QStringLiteral("Check for news automatically"), kAutoNewsKey);
    addButtons(main, true, QStringLiteral("Check Now"));

    addCheckingPane(QStringLiteral("Checking for news\u2026"));

    auto *upToDate = new QWidget;
    addPane(upToDate);
    addLabel(upToDate, QStringLiteral("There is no news since your last check."));
    addButtons(upToDate, false, QStringLiteral("OK"));

    auto *news = new QWidget;
    addPane(news);
    m_newsView = new QTextBrowser(news);
    m_newsView->setMinimumSize(480, 320);
    news->layout()->addWidget(m_newsView);
    addButtons(news, false, QStringLiteral("OK"));

    auto *failed = new QWidget;
    addPane(failed);
    addLabel(failed, QStringLiteral("*** could not read the news page. Please try again later."));
    addButtons(failed, false, QStringLiteral("OK"));

    connect(&m_fetch, &BWUpdateFetch::finished, this, &BWNewsUpdater::checkFinished);
}

void BWNewsUpdater::showDates()
{
    m_lastCheckField->setText(QStringLiteral("Last checked: ") + NewsDateText(_storedDay(kLastNewsCheckKey)));
    m_lastUpdateField->setText(QStringLiteral("Latest news: ") + NewsDateText(_storedDay(kLastNewsDateKey)));
}

void BWNewsUpdater::displayUpdateDialog()
{
    setWindowTitle(kMainTitle);
    m_today = DayIndexForDate(QDateTime::currentDateTime());
    showDates();
    presentPane(MainPane);
}

void BWNewsUpdater::startCheck(bool reportFailure)
{
    if (m_fetch.isWorking()) {
        LogString("Overlapping downloads");
        return;
    }
    m_reportFailure = reportFailure;
    if (!startFetch(kNewsPageKey))
        checkFinished(std::nullopt);
}

void BWNewsUpdater::autoCheckTimerFired()
{
    m_today = DayIndexForDate(QDateTime::currentDateTime());
    if (m_fetch.isWorking() || isVisible() || m_today <= _storedDay(kLastNewsCheckKey))
        return;
    m_checkNowRequest = false;
    startCheck(false);
}

void BWNewsUpdater::checkNow()
{
    m_checkNowRequest = true;
    startCheck(true);
}

void BWNewsUpdater::checkFinished(const std::optional<QByteArray> &page)
{
    if (!page && !m_reportFailure) {
        m_checkNowRequest = false;
        return;
    }
    reportCheckResults(page);
}

QString BWNewsUpdater::newsText() const
{
    return m_newsView->toPlainText();
}

void BWNewsUpdater::reportCheckResults(const std::optional<QByteArray> &page)
{
    const auto shared = SharedDomainSettings();
    int pane = m_reportFailure ? CheckFailPane : -1;
    if (page) {
        shared->setValue(kLastNewsCheckKey, m_today);
        QTextDocument document;
        document.setHtml(QString::fromUtf8(*page));
        const DayIndex previous = shared->value(kLastNewsDateKey, 0).toInt();
        const DayIndex latest = HandleNewsText(document, previous, m_today);
        if (latest != 0 && latest > previous) {
            shared->setValue(kLastNewsDateKey, latest);
            m_newsView->setHtml(document.toHtml());
            m_newsView->document()->setDocumentMargin(8);
            setWindowTitle(QStringLiteral("Harrowfen News"));
            pane = NewsDisplayPane;
        } else if (latest != 0) {
            pane = UpToDatePane;
        }
    }
    shared->sync();
    showDates();
    if (pane >= 0 && (m_checkNowRequest || pane == NewsDisplayPane))
        presentPane(pane);
    m_checkNowRequest = false;
}
