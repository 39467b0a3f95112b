#pragma once

#include "BWCheckDialog.h"
#include "BWUpdateVersion.h"

#include <QDateTime>

class QCheckBox;

// Tells the user when the maker's downloads page offers a newer version of the
// application: the version and the page's address. It downloads and opens
// nothing. The page address is the shared setting kDownloadsPageKey; without
// one no check runs.
class BWAppUpdater : public BWCheckDialog
{
    Q_OBJECT

public:
    enum Pane { AvailablePane = FirstOwnPane, UpToDatePane, CheckFailPane };

    static inline const QString kAutoUpdateKey = QStringLiteral("com.harrowfen.shared.autoUpdate");
    static inline const QString kMonthlyKey = QStringLiteral("com.harrowfen.shared.autoUpdateMonthly");
    static inline const QString kLastCheckKey = QStringLiteral("com.harrowfen.shared.lastUpdateCheck");
    static inline const QString kDownloadsPageKey = QStringLiteral("com.harrowfen.shared.downloadsPage");

    static BWAppUpdater &sharedInstance();
    // A checker of its own, reading the settings as they are now (tests).
    BWAppUpdater();

    void displayUpdateDialog();
    void startCheck(bool reportFailure);

    std::optional<QDateTime> lastCheckDate() const { return m_lastCheckDate; }
    // The address of the newer installer after a check that found one.
    QString updatePath() const { return m_updatePath; }
    QString availableText() const;

    // The application as the check sees it; the application's name and
    // version unless set.
    void setApplication(const QString &executableName, const QString &shortVersion);

protected:
    void autoCheckTimerFired() override;
    void checkNow() override;
    // Also keeps the monthly choice.
    void done(int result) override;

private:
    void checkFinished(const std::optional<QByteArray> &page);
    void reportCheckResults(bool success);

    std::optional<QDateTime> m_lastCheckDate;
    QString m_updatePath;
    std::optional<BWVersion> m_version;
    QString m_executableName;
    QString m_shortVersion;
    QCheckBox *m_checkMonthly;
    QLabel *m_availableField;
    QString m_availableTemplate;
};
