/*
 * Keeps the file name in a save panel and the format chosen in a pop-up consistent with each
 * other. Two free functions hold the naming rule and touch no widget; the pop-up widget applies
 * them to the panel's name, and the panel subclass calls the widget when a name is confirmed.
 * Control runs both ways: a format picked in the pop-up rewrites the extension, while a confirmed
 * name with an offered extension moves the pop-up. Both ways end in showName, which writes the
 * result back to the panel.
 */
#include "DialogControllers/NBSaveNoteFormatVC.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// The panel's own field for the name.
QLineEdit *NameField(const QFileDialog &panel)
{
    // Qt's own, non-native file dialog gives its name field this object name. The result is null
    // when there is no such field, so callers check it.
    return panel.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
}

} // namespace

std::pair<QString, int32_t> EnforceSaveFormat(const NBSaveFormatRows &rows, const QString &path, int32_t selected)
{
    const QString extension = QFileInfo(path).suffix();
    for (int32_t index = 0; index < int32_t(rows.size()); ++index) {
        // An empty extension is ruled out first, so that a name without one cannot match a row
        // whose extension is empty. With "pdf" in row 1, "notes.PDF" gives back the path unchanged
        // and 1; the first matching row wins.
        if (!extension.isEmpty() && extension.compare(rows[size_t(index)].extension, Qt::CaseInsensitive) == 0)
            return {path, index};
    }
    return {WithSaveExtension(rows, path, selected), selected};
}

QString WithSaveExtension(const NBSaveFormatRows &rows, const QString &path, int32_t format)
{
    const QFileInfo file(path);
    // Just the last extension is cut: "a.b.txt" leaves "a.b". A name such as ".txt" is all
    // extension and leaves nothing, which the next step turns into "Untitled".
    QString stem = file.suffix().isEmpty() ? file.fileName() : file.completeBaseName();
    if (stem.isEmpty())
        stem = QStringLiteral("Untitled");
    const QString named = stem + u'.' + rows[size_t(format)].extension;
    // A bare name stays bare: the panel holds the folder.
    return path.contains(u'/') ? file.dir().filePath(named) : named;
}

NBSaveNoteFormatVC::NBSaveNoteFormatVC(QFileDialog &panel, NBSaveFormatRows formats, int32_t formatIndex)
    : QWidget(&panel), m_panel(panel), m_formats(std::move(formats)), m_formatButton(new QComboBox(this)),
      m_formatIndex(formatIndex)
{
    for (int32_t index = 0; index < int32_t(m_formats.size()); ++index) {
        const NBSaveFormatRow &format = m_formats[size_t(index)];
        m_formatButton->addItem(QStringLiteral("%1 (.%2)").arg(format.name, format.extension), index);
    }
    m_formatButton->setCurrentIndex(m_formatButton->findData(formatIndex));
    // activated fires when a person picks an entry, not on setCurrentIndex, so setFormatIndex can
    // move the pop-up without renaming the file.
    connect(m_formatButton, &QComboBox::activated, this, [this](int row) {
        m_formatIndex = m_formatButton->itemData(row).toInt();
        changeFormat();
    });
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Format:"), this));
    layout->addWidget(m_formatButton, 1);
    // The new row below the existing ones spans all the columns of the panel's grid. With any
    // other layout the widget stays a child of the panel but is not placed by it.
    if (auto *grid = qobject_cast<QGridLayout *>(panel.layout()))
        grid->addWidget(this, grid->rowCount(), 0, 1, grid->columnCount());
    changeFormat();
}

void NBSaveNoteFormatVC::setFormatIndex(int32_t formatIndex)
{
    // Moves the pop-up and leaves the panel's name and filter as they are; userEnteredFilename
    // calls showName afterwards to bring them along.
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
    // The lookup is unchecked, so m_formatIndex must be a row of m_formats.
    const NBSaveFormatRow &format = m_formats[size_t(m_formatIndex)];
    m_panel.setNameFilter(QStringLiteral("%1 (*.%2)").arg(format.name, format.extension));
    m_panel.selectFile(fileName);
    if (QLineEdit *field = NameField(m_panel)) {
        // The panel leaves its field alone while the field has the focus, as
        // it has when a person has typed the name and pressed Return: the
        // name the panel answers is the field's, so it must be this one.
        const QFileInfo file(fileName);
        field->setText(file.isAbsolute() ? file.fileName() : fileName);
        // Selects the part before the last extension, so typing replaces the name and keeps the
        // format: 5 characters for "notes.pdf".
        field->setSelection(0, int(file.completeBaseName().size()));
    }
    return fileName;
}

QString NBSaveNoteFormatVC::enforceFormat(const QString &fileName)
{
    if (fileName.isEmpty())
        return fileName;
    return showName(WithSaveExtension(m_formats, fileName, m_formatIndex));
}

void NBSaveNoteFormatVC::changeFormat()
{
    enforceFormat(panelName());
}

QString NBSaveNoteFormatVC::userEnteredFilename(const QString &fileName)
{
    if (fileName.isEmpty())
        return fileName;
    const auto [file, format] = EnforceSaveFormat(m_formats, fileName, m_formatIndex);
    // Must come before showName, which builds the panel's name filter from m_formatIndex.
    setFormatIndex(format);
    return showName(file);
}

NBNoteSavePanel::NBNoteSavePanel(QWidget *parent, const QString &name, NBSaveFormatRows formats,
                                 int32_t formatIndex)
    : QFileDialog(parent, QStringLiteral("Select a location, a name, and a format for the file"))
{
    // The format pop-up needs the panel's own widgets.
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptSave);
    selectFile(name);
    // Created after selectFile, because its constructor reads the panel's name and gives it the
    // extension at once.
    m_formatVC = new NBSaveNoteFormatVC(*this, std::move(formats), formatIndex);
}

void NBNoteSavePanel::accept()
{
    // The answer of userEnteredFilename can be dropped below, since showName has already put the
    // corrected name into the panel's field, where QFileDialog::accept picks it up.
    const QStringList typed = selectedFiles();
    // A folder typed is entered by the panel, not saved into.
    if (!typed.isEmpty() && !QFileInfo(typed.constFirst()).isDir())
        m_formatVC->userEnteredFilename(typed.constFirst());
    QFileDialog::accept();
}
