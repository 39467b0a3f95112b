#include "DialogControllers/NBSaveNoteFormatVC.h"

#include "Views/NBTextNoteView.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// The panel's own field for the name.
QLineEdit *NameField(const QFileDialog &panel)
{
    return panel.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
}

} // namespace

NBSaveNoteFormatVC::NBSaveNoteFormatVC(QFileDialog &panel, int32_t formatIndex)
    : QWidget(&panel), m_panel(panel), m_formatButton(new QComboBox(this)), m_formatIndex(formatIndex)
{
    for (int32_t index = 0; index < int32_t(std::size(NBTextNoteView::kSaveFormats)); ++index) {
        const NBTextNoteView::SaveFormat &format = NBTextNoteView::kSaveFormats[index];
        m_formatButton->addItem(
            QStringLiteral("%1 (.%2)").arg(QLatin1String(format.name), QLatin1String(format.extension)), index);
    }
    m_formatButton->setCurrentIndex(m_formatButton->findData(formatIndex));
    connect(m_formatButton, &QComboBox::activated, this, [this](int row) {
        m_formatIndex = m_formatButton->itemData(row).toInt();
        changeFormat();
    });
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Format:"), this));
    layout->addWidget(m_formatButton, 1);
    if (auto *grid = qobject_cast<QGridLayout *>(panel.layout()))
        grid->addWidget(this, grid->rowCount(), 0, 1, grid->columnCount());
    changeFormat();
}

void NBSaveNoteFormatVC::setFormatIndex(int32_t formatIndex)
{
    m_formatIndex = formatIndex;
    m_formatButton->setCurrentIndex(m_formatButton->findData(formatIndex));
}

QString NBSaveNoteFormatVC::panelName() const
{
    if (const QLineEdit *field = NameField(m_panel))
        return field->text();
    const QStringList selected = m_panel.selectedFiles();
    return selected.isEmpty() ? QString() : QFileInfo(selected.constFirst()).fileName();
}

QString NBSaveNoteFormatVC::showName(const QString &fileName)
{
    const NBTextNoteView::SaveFormat &format = NBTextNoteView::kSaveFormats[m_formatIndex];
    m_panel.setNameFilter(QStringLiteral("%1 (*.%2)").arg(QLatin1String(format.name), QLatin1String(format.extension)));
    m_panel.selectFile(fileName);
    if (QLineEdit *field = NameField(m_panel))
        field->setSelection(0, int(QFileInfo(fileName).completeBaseName().size()));
    return fileName;
}

QString NBSaveNoteFormatVC::enforceFormat(const QString &fileName)
{
    if (fileName.isEmpty())
        return fileName;
    return showName(NBTextNoteView::withSaveExtension(fileName, m_formatIndex));
}

void NBSaveNoteFormatVC::changeFormat()
{
    enforceFormat(panelName());
}

QString NBSaveNoteFormatVC::userEnteredFilename(const QString &fileName)
{
    if (fileName.isEmpty())
        return fileName;
    const auto [file, format] = NBTextNoteView::enforceSaveFormat(fileName, m_formatIndex);
    setFormatIndex(format);
    return showName(file);
}

NBNoteSavePanel::NBNoteSavePanel(QWidget *parent, const QString &name, int32_t formatIndex)
    : QFileDialog(parent, QStringLiteral("Select a location, a name, and a format for the file"))
{
    // The format pop-up needs the panel's own widgets.
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptSave);
    selectFile(name);
    m_formatVC = new NBSaveNoteFormatVC(*this, formatIndex);
}

void NBNoteSavePanel::accept()
{
    const QStringList typed = selectedFiles();
    if (!typed.isEmpty())
        m_formatVC->userEnteredFilename(typed.constFirst());
    QFileDialog::accept();
}
