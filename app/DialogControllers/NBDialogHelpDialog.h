#pragma once

#include <QDialog>
#include <QString>

#include <optional>

class QTextBrowser;

// The help window behind the dialogs' help buttons: a modal window titled
// "Help for" the dialog's name, showing the help topic of the dialog's key
// (a text resource of the application).
class NBDialogHelpDialog : public QDialog
{
    Q_OBJECT

public:
    // Shows the topic modally until the user closes it. A key without a
    // topic is logged ("Help topic not found") and beeps; no window shows.
    static void giveHelp(const QString &helpKey, const QString &helpName);
    // The text of the key's topic; none when the application has none.
    static std::optional<QString> topicText(const QString &helpKey);

    NBDialogHelpDialog(const QString &text, const QString &helpName, QWidget *parent = nullptr);

    QTextBrowser *textView() const { return m_textView; }

private:
    QTextBrowser *m_textView;
};
