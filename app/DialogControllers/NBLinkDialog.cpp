/*
 * Runs two sheets, one for web, file and internal links and one for links to an email message,
 * which reuses the first one's fields and handlers. Typing and the setters both end up in
 * m_address and m_name, the values the sheet answers with. setAddress recognises an internal link
 * and locks its address field. The final form of a link is built in ok(), just before accept(), so
 * address() read earlier gives the text as shown.
 */
#include "DialogControllers/NBLinkDialog.h"

#include "Core/internalLink.h"
#include "Core/link.h"
#include "bwLinkAddress.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

NBLinkDialog *NBLinkDialog::editLink(const QString &address, const QString &name, const QObject *target,
                                     Finished finished, uint32_t context)
{
    auto *dialog = new NBLinkDialog(address, name);
    dialog->runSheet(currentHostWindow(), target, std::move(finished), context);
    return dialog;
}

NBLinkDialog::NBLinkDialog(const QString &address, const QString &name)
    : NBLinkDialog(address, name, QStringLiteral("HelpLink"), QStringLiteral("Links"))
{
}

NBLinkDialog::NBLinkDialog(const QString &address, const QString &name, const QString &helpKey,
                           const QString &helpName)
    : NBSheetDialog(helpKey, helpName),
      m_addressLabel(new QLabel(QStringLiteral("Address:"), this)),
      m_exampleField(new QLabel(QStringLiteral("For example: www.example.org"), this)),
      m_fileButton(new QPushButton(QStringLiteral("Choose File\u2026"), this)),
      m_name(name),
      m_nameField(new QLineEdit(name, this)),
      m_addressField(new QLineEdit(this)),
      m_originalAddress(address)
{
    setWindowTitle(QStringLiteral("Link"));
    m_exampleField->setEnabled(false);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Name:"), m_nameField);
    form->addRow(m_addressLabel, m_addressField);
    form->addRow(QString(), m_exampleField);
    form->addRow(QString(), m_fileButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttonBox());
    m_addressField->setMinimumWidth(320);

    // QLineEdit emits textEdited for typing but not for setText(), so setAddress and setName have
    // to store the value in the members themselves as well as fill the fields.
    connect(m_nameField, &QLineEdit::textEdited, this, [this](const QString &text) { m_name = text; });
    connect(m_addressField, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_address = text;
        controlTextDidChange();
    });
    connect(m_fileButton, &QPushButton::clicked, this, &NBLinkDialog::chooseFile);
    // Sets m_internalLink, so it has to run before the choice of focus below.
    setAddress(address);
    // The address is what the user came for, unless it cannot be edited.
    (m_internalLink ? m_nameField : m_addressField)->setFocus();
}

void NBLinkDialog::setAddress(const QString &address)
{
    QString shown = address;
    if (IsInternalLink(address)) {
        // From here on m_address holds the readable path, which is no working link; ok() puts the
        // real one back from m_originalAddress.
        m_originalAddress = address;
        shown = DisplayTextForInternalLink(address);
        m_addressField->setEnabled(false);
        m_fileButton->setEnabled(false);
        m_internalLink = true;
    }
    m_address = shown;
    m_addressField->setText(shown);
    controlTextDidChange();
}

void NBLinkDialog::setName(const QString &name)
{
    m_name = name;
    m_nameField->setText(name);
}

// Called after typing and from setAddress, so OK and m_fileLink follow the shown text. The test
// for "file:/" is case-sensitive.
void NBLinkDialog::controlTextDidChange()
{
    okButton()->setEnabled(!m_address.isEmpty());
    m_fileLink = m_address.startsWith(QLatin1String("file:/"));
}

void NBLinkDialog::chooseFile()
{
    // open() returns at once and the answer comes later through fileSelected, so a cancelled panel
    // leaves both fields as they were. The panel deletes itself when it closes.
    auto *panel = new QFileDialog(this);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    connect(panel, &QFileDialog::fileSelected, this, &NBLinkDialog::fileChosen);
    panel->open();
}

void NBLinkDialog::fileChosen(const QString &path)
{
    if (path.isEmpty())
        return;
    setAddress(UpdateRelativeFileUrl(FileUrlForPath(path)));
    // Cuts just the last extension, so "plan.v2.pdf" gives "plan.v2". A name typed earlier is
    // replaced.
    setName(QFileInfo(path).completeBaseName());
}

void NBLinkDialog::ok()
{
    const QString relative = UpdateRelativeFileUrl(m_address);
    // An unnamed link is named after its shown text, taken before NormalizeWwwLink changes the
    // address.
    if (m_name.isEmpty())
        setName(relative);
    m_address = m_internalLink ? m_originalAddress : NormalizeWwwLink(relative);
    accept();
}

// ---- E-mail links ----

namespace {

// The text without the prefix, when it has it (in any case).
QString Unprefixed(const QString &text, QLatin1String prefix)
{
    // Removes the prefix once at most; text without it comes back unchanged.
    return text.startsWith(prefix, Qt::CaseInsensitive) ? text.mid(prefix.size()) : text;
}

QString Unsuffixed(const QString &text, QLatin1String suffix)
{
    return text.endsWith(suffix, Qt::CaseInsensitive) ? text.chopped(suffix.size()) : text;
}

} // namespace

NBEmailLinkDialog *NBEmailLinkDialog::editLink(const QString &address, const QString &name,
                                               const QObject *target, Finished finished, uint32_t context)
{
    auto *dialog = new NBEmailLinkDialog(address, name);
    dialog->runSheet(currentHostWindow(), target, std::move(finished), context);
    return dialog;
}

NBEmailLinkDialog::NBEmailLinkDialog(const QString &address, const QString &name)
    : NBLinkDialog(address, name, QStringLiteral("HelpEmailLink"), QStringLiteral("Email Links"))
{
    setWindowTitle(QStringLiteral("Email Link"));
    m_addressLabel->setText(QStringLiteral("Message ID:"));
    m_exampleField->setText(QStringLiteral("Paste a message identifier from your email app"));
    m_fileButton->hide();
    const QString bare = Unsuffixed(
        Unprefixed(Unprefixed(address, QLatin1String("message://")), QLatin1String("%3c")), QLatin1String("%3e"));
    setAddress(bare);
}

void NBEmailLinkDialog::ok()
{
    if (m_name.isEmpty())
        setName(QStringLiteral("Message"));
    if (!m_address.isEmpty()) {
        // A pasted identifier may carry plain or encoded brackets: "<abc>" and "%3cabc%3e" both
        // come down to "abc".
        QString identifier = Unprefixed(Unprefixed(m_address, QLatin1String("<")), QLatin1String("%3c"));
        identifier = Unsuffixed(Unsuffixed(identifier, QLatin1String(">")), QLatin1String("%3e"));
        m_address = QStringLiteral("message://%3c%1%3e").arg(identifier);
    }
    accept();
}
