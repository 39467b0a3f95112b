#pragma once

#include "BWCheckDialog.h"
#include "bwDayIndex.h"

class QTextBrowser;

// Once a day at most fetches the maker's news page (the shared setting
// kNewsPageKey; without one no check runs) and shows the items newer than the
// last ones the user saw. Automatic checks open the window only to show news.
class BWNewsUpdater : public BWCheckDialog
{
    Q_OBJECT

public:
    enum Pane { UpToDatePane = FirstOwnPane, NewsDisplayPane, CheckFailPane };

    static inline const QString kAutoNewsKey = QStringLiteral("com.harrowfen.shared.autoNewsCheck");
    static inline const QString kLastNewsCheckKey = QStringLiteral("com.harrowfen.shared.lastNewsCheck");
    static inline const QString kLastNewsDateKey = QStringLiteral("com.harrowfen.shared.lastNewsDate");
    static inline const QString kNewsPageKey = QStringLiteral("com.harrowfen.shared.newsPage");

    static BWNewsUpdater &sharedInstance();
    // A checker of its own, reading the settings as they are now (tests).
    BWNewsUpdater();

    void displayUpdateDialog();
    void startCheck(bool reportFailure);

    // The news shown, as plain text.
    QString newsText() const;

protected:
    void autoCheckTimerFired() override;
    void checkNow() override;

private:
    void checkFinished(const std::optional<QByteArray> &page);
    void reportCheckResults(const std::optional<QByteArray> &page);
    void showDates();

    DayIndex m_today = 0;
    bool m_checkNowRequest = false;
    QLabel *m_lastCheckField;
    QLabel *m_lastUpdateField;
    QTextBrowser *m_newsView;
};
