#pragma once

#include <QFileDialog>
#include <QWidget>

#include <cstdint>
#include <utility>
#include <vector>

class QComboBox;
class QLineEdit;

// One format a save panel offers: its extension and its name.
struct NBSaveFormatRow {
    QString extension;
    QString name;
};
using NBSaveFormatRows = std::vector<NBSaveFormatRow>;

// The file a name typed in the save panel makes, and its format: a name
// with the extension of an offered format (in any case of letters) takes
// that format; any other loses its extension for the selected format's.
std::pair<QString, int32_t> EnforceSaveFormat(const NBSaveFormatRows &rows, const QString &path, int32_t selected);
// The file with the format's extension in place of its own ("Untitled"
// when nothing else is left of its name).
QString WithSaveExtension(const NBSaveFormatRows &rows, const QString &path, int32_t format);

/*
 * The format pop-up beneath a save panel for a note's file: it lists the
 * formats given as "name (.extension)" and keeps the panel's name in
 * step. Choosing a format gives the name that format's extension and lets
 * the panel show files of that type alone; a name typed with the extension
 * of another offered format chooses that format when confirmed, and one with
 * any other extension gets the chosen format's. The panel works with its own
 * widgets, since a desktop's panel takes no accessory.
 */
class NBSaveNoteFormatVC : public QWidget
{
    Q_OBJECT

public:
    // Adds itself beneath the panel's controls with the format chosen, and
    // gives the panel's name that format's extension at once.
    NBSaveNoteFormatVC(QFileDialog &panel, NBSaveFormatRows formats, int32_t formatIndex);

    QComboBox *formatButton() const { return m_formatButton; }
    int32_t formatIndex() const { return m_formatIndex; }
    void setFormatIndex(int32_t formatIndex);

    // The file name with the chosen format's extension ("Untitled" when
    // nothing else is left), shown in the panel with the part before the
    // extension selected; an empty name stays as it is.
    QString enforceFormat(const QString &fileName);
    // The pop-up's action: the panel's current name takes the format.
    void changeFormat();
    // A name confirmed in the panel: an offered extension chooses its
    // format, any other makes way for the chosen one. Answers the file.
    QString userEnteredFilename(const QString &fileName);

private:
    // The panel's name, where the panel shows it.
    QString panelName() const;
    QString showName(const QString &fileName);

    QFileDialog &m_panel;
    const NBSaveFormatRows m_formats;
    QComboBox *m_formatButton;
    int32_t m_formatIndex = 0;
};

// The save panel of a note's file with its format pop-up; a confirmed name
// passes through the pop-up's rule before the panel checks it (so that the
// panel asks before replacing the file that is really written).
class NBNoteSavePanel : public QFileDialog
{
    Q_OBJECT

public:
    NBNoteSavePanel(QWidget *parent, const QString &name, NBSaveFormatRows formats, int32_t formatIndex);

    NBSaveNoteFormatVC *formatVC() const { return m_formatVC; }

    void accept() override;

private:
    NBSaveNoteFormatVC *m_formatVC;
};
