/*
 * Shows a plain-text help topic in a modal window. giveHelp() loads the topic from the
 * application's resources through topicText() and builds the window only when there is one, so the
 * constructor can rely on having text.
 */
#include "DialogControllers/NBDialogHelpDialog.h"

#include "SystemBeep.h"
#include "bwLog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QTextBrowser>
#include <QVBoxLayout>

std::optional<QString> NBDialogHelpDialog::topicText(const QString &helpKey)
{
    QFile topic(QStringLiteral(":/dialogHelp/%1.txt").arg(helpKey));
    // An empty key is refused before any attempt to open a resource. An existing but empty topic
    // gives an empty string, which giveHelp() still shows.
    if (helpKey.isEmpty() || !topic.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(topic.readAll());
}

void NBDialogHelpDialog::giveHelp(const QString &helpKey, const QString &helpName)
{
    const std::optional<QString> text = topicText(helpKey);
    if (!text) {
        LogString("Help topic not found");
        platform::SystemBeep();
        return;
    }
    NBDialogHelpDialog dialog(*text, helpName, QApplication::activeWindow());
    dialog.exec();
}

NBDialogHelpDialog::NBDialogHelpDialog(const QString &text, const QString &helpName, QWidget *parent)
    : QDialog(parent), m_textView(new QTextBrowser(this))
{
    setWindowTitle(QStringLiteral("Help for %1").arg(helpName));
    m_textView->setPlainText(text);
    m_textView->setOpenExternalLinks(false);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role in a button box, so its click arrives as rejected().
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_textView);
    layout->addWidget(buttons);
    resize(420, 320);
}
