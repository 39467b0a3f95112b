#pragma once

#include "FormatPanelControllers/NBFormatTextBaseVC.h"

#include <QFont>

#include <optional>

class QButtonGroup;
class QCheckBox;
class QLabel;

// The font and styles of the selected text: the font's name and size, the
// bold, italic, strike-through, outline and shadow switches and the kind of
// underline; the font itself is chosen in the shared font panel.
class NBFormatTextFontVC : public NBFormatTextBaseVC
{
    Q_OBJECT

public:
    using NBFormatTextBaseVC::NBFormatTextBaseVC;
    ~NBFormatTextFontVC() override;

    void selectionChanged(const platform::Notification *notice) override;
    // The font shown; none over several fonts.
    const std::optional<QFont> &font() const { return m_font; }
    // The shared font panel shows the font and applies what is chosen in it.
    void showFontPanel();
    // A font chosen in the shared font panel: it becomes the selection's.
    void changeFont(const QFont &chosen);
    void setUnderline(int kind);

    QLabel *fontDisplayField() const { return m_fontDisplayField; }
    QCheckBox *boldButton() const { return m_switches[0].box; }
    QCheckBox *switchButton(const QString &key) const;
    QButtonGroup *underlineMatrix() const { return m_underlineMatrix; }

protected:
    QWidget *loadView() override;
    void awakeFromNib() override;

private:
    struct Switch
    {
        const char *key;
        QCheckBox *box;
    };
    void toggleProperty(const Switch &toggled);
    void setFontDescription();

    QLabel *m_fontDisplayField = nullptr;
    Switch m_switches[5] = {{"bold", nullptr}, {"italic", nullptr}, {"strike", nullptr}, {"outline", nullptr},
                            {"shadow", nullptr}};
    QButtonGroup *m_underlineMatrix = nullptr;
    std::optional<QFont> m_font;
};
