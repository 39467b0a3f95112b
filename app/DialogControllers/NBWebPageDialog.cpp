/*
 * Runs a sheet that takes a web page address, typed or picked as an HTML file, and keeps it in
 * m_address. Typing and setAddress both store the text and enable OK only for a non-empty address.
 * A chosen file goes through setAddress too, and ok() gives the address its final form before the
 * sheet is accepted.
 */
#include "DialogControllers/NBWebPageDialog.h"

#include "Core/link.h"
#include "bwLinkAddress.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

NBWebPageDialog *NBWebPageDialog::getWebPageLink(QWidget *window, const QObject *target, Finished finished,
                                                 uint32_t context)
{
    auto *dialog = new NBWebPageDialog;
    dialog->runSheet(window, target, std::move(finished), context);
    return dialog;
}

NBWebPageDialog::NBWebPageDialog()
    : NBSheetDialog(QStringLiteral("HelpWebPage"), QStringLiteral("Web Page")), m_addressField(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("Web Page"));
    auto *fileButton = new QPushButton(QStringLiteral("Choose File\u2026"), this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Address:"), m_addressField);
    form->addRow(QString(), fileButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttonBox());
    m_addressField->setMinimumWidth(320);
    // textEdited is sent for the user's typing but not for setText, so setAddress does not come
    // back through this handler.
    connect(m_addressField, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_address = text;
        okButton()->setEnabled(!text.isEmpty());
    });
    connect(fileButton, &QPushButton::clicked, this, &NBWebPageDialog::chooseFile);
    setAddress(QString());
}

void NBWebPageDialog::setAddress(const QString &address)
{
    m_address = address;
    m_addressField->setText(address);
    okButton()->setEnabled(!address.isEmpty());
}

void NBWebPageDialog::chooseFile()
{
    // open() returns at once; the choice arrives later in fileChosen, and the panel deletes itself
    // on closing.
    auto *panel = new QFileDialog(this);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setNameFilter(QStringLiteral("Web pages (*.html)"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    connect(panel, &QFileDialog::fileSelected, this, &NBWebPageDialog::fileChosen);
    panel->open();
}

void NBWebPageDialog::fileChosen(const QString &path)
{
    if (!path.isEmpty())
        setAddress(UpdateRelativeFileUrl(FileUrlForPath(path)));
}

void NBWebPageDialog::ok()
{
    // Rewritten before accept(), so that whoever reads address() afterwards gets the final form.
    m_address = NormalizeWwwLink(UpdateRelativeFileUrl(m_address));
    accept();
}
