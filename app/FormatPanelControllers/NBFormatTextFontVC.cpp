/*
 * Shows the font, style switches and underline of the selected text and applies changes to them.
 * Each user action writes one character property to the document and then announces a font change,
 * which tells observers to read the properties again. The font itself comes from the shared font
 * panel, which calls back into changeFont and so must be told when this panel goes away.
 */
#include "FormatPanelControllers/NBFormatTextFontVC.h"

#include "Model/NBLumaretDocument.h"
#include "NotificationCenter.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The observer in awakeFromNib and the announcements after each change must use the same name.
const QString kFontChange = QStringLiteral("hfquilo.fontChange");

// The underline kinds the panel offers, as the engine numbers them.
struct UnderlineKind
{
    const char *title;
    // Serves both as the button's id and as the value stored under "under".
    int kind;
};
constexpr UnderlineKind kUnderlineKinds[] = {{"None", 0},   {"Single", 1}, {"Word", 2}, {"Double", 3},
                                             {"Dotted", 4}, {"Dashed", 5}, {"Thick", 6}};

} // namespace

// The shared font panel stops reporting to a panel that goes.
NBFormatTextFontVC::~NBFormatTextFontVC()
{
    // The callback given to the font panel holds this object's pointer; without this call a later
    // choice could reach a destroyed panel.
    ForgetSharedFontPanel(this);
}

QWidget *NBFormatTextFontVC::loadView()
{
    auto *view = new QWidget;
    view->setToolTip(tr("Font"));
    auto *layout = new QVBoxLayout(view);
    auto *fontRow = new QHBoxLayout;
    m_fontDisplayField = new QLabel(view);
    m_fontDisplayField->setWordWrap(true);
    auto *fontsButton = new QPushButton(tr("Fonts…"), view);
    fontRow->addWidget(m_fontDisplayField, 1);
    fontRow->addWidget(fontsButton);
    layout->addLayout(fontRow);
    connect(fontsButton, &QPushButton::clicked, this, &NBFormatTextFontVC::showFontPanel);

    static const char *const kSwitchTitles[] = {"Bold", "Italic", "Strike", "Outline", "Shadow"};
    auto *switches = new QGridLayout;
    // Titles and switches are matched by index, so both arrays must keep the same order. The grid
    // is three wide: index 4, "Shadow", lands in row 1, column 1.
    for (size_t i = 0; i < std::size(m_switches); ++i) {
        Switch &each = m_switches[i];
        each.box = new QCheckBox(tr(kSwitchTitles[i]), view);
        switches->addWidget(each.box, int(i / 3), int(i % 3));
        // The lambda refers to an element of a member array, which lives as long as the panel. The
        // clicked signal comes from user clicks and not from setCheckState, so showing a selection
        // does not write its flags back.
        connect(each.box, &QCheckBox::clicked, this, [this, &each] { toggleProperty(each); });
    }
    layout->addLayout(switches);

    layout->addWidget(new QLabel(tr("Underline:"), view));
    auto *underlines = new QGridLayout;
    m_underlineMatrix = new QButtonGroup(view);
    int index = 0;
    for (const UnderlineKind &kind : kUnderlineKinds) {
        auto *cell = new QRadioButton(tr(kind.title), view);
        // The id is the engine's kind, while index only places the button in the grid, so kinds
        // can be reordered in the table without changing what is stored.
        m_underlineMatrix->addButton(cell, kind.kind);
        underlines->addWidget(cell, index / 3, index % 3);
        ++index;
    }
    layout->addLayout(underlines);
    // As with the switches, idClicked stays silent when selectionChanged sets the buttons.
    connect(m_underlineMatrix, &QButtonGroup::idClicked, this, &NBFormatTextFontVC::setUnderline);
    return view;
}

void NBFormatTextFontVC::awakeFromNib()
{
    NBFormatTextBaseVC::awakeFromNib();
    platform::Center().addObserver(this, kFontChange, nullptr,
                                   [this](const platform::Notification &notice) { selectionChanged(&notice); });
}

QCheckBox *NBFormatTextFontVC::switchButton(const QString &key) const
{
    for (const Switch &each : m_switches) {
        if (key == QLatin1String(each.key))
            return each.box;
    }
    // An unknown key gives null; a known key also gives null until loadView has made the boxes.
    return nullptr;
}

void NBFormatTextFontVC::selectionChanged(const platform::Notification *notice)
{
    const std::optional<QVariantMap> properties = propertiesForNotice(&NBPropertyCache::characterProperties, notice);
    if (!properties)
        return;
    for (const Switch &each : m_switches)
        ShowFlag(each.box, properties->value(QLatin1String(each.key)));
    const QVariant underline = properties->value(QStringLiteral("under"));
    // A group that allows no empty choice could not show a mixed underline.
    m_underlineMatrix->setExclusive(false);
    // The validity test is needed because an invalid variant converts to 0, which would show a
    // mixed underline as "None".
    for (QAbstractButton *cell : m_underlineMatrix->buttons())
        cell->setChecked(underline.isValid() && m_underlineMatrix->id(cell) == underline.toInt());
    m_underlineMatrix->setExclusive(true);
    const QVariant font = properties->value(QStringLiteral("font"));
    // An empty m_font stands for several fonts, both in the label and when the font panel is
    // opened.
    m_font = font.isValid() ? std::optional<QFont>(font.value<QFont>()) : std::nullopt;
    setFontDescription();
}

void NBFormatTextFontVC::setFontDescription()
{
    if (!m_font) {
        m_fontDisplayField->setText(QStringLiteral("<multiple fonts selected>"));
        return;
    }
    // A 12 point Helvetica reads "Helvetica", then "12.0 pt." on the next line.
    m_fontDisplayField->setText(
        QStringLiteral("%1\n%2 pt.").arg(m_font->family()).arg(m_font->pointSizeF(), 0, 'f', 1));
}

void NBFormatTextFontVC::toggleProperty(const Switch &toggled)
{
    // Settles the box first, so it leaves the mixed state even when there is no document to
    // change.
    const bool on = FlagAfterClick(toggled.box);
    if (!document())
        return;
    document()->applyCharacterFormat(pane(), QLatin1String(toggled.key), on);
    // Announced after the format is applied, so observers that read the selection find the new
    // value.
    announceChange(kFontChange);
}

void NBFormatTextFontVC::setUnderline(int kind)
{
    if (!document())
        return;
    document()->applyCharacterFormat(pane(), QStringLiteral("under"), kind);
    announceChange(kFontChange);
}

// Over several fonts the panel starts from the system font.
void NBFormatTextFontVC::showFontPanel()
{
    // The panel passes itself as the owner, the same pointer the destructor uses to withdraw the
    // callback.
    ShowSharedFontPanel(m_font, this, [this](const QFont &chosen) { changeFont(chosen); });
}

void NBFormatTextFontVC::changeFont(const QFont &chosen)
{
    // The label follows the choice at once, even without a document.
    m_font = chosen;
    setFontDescription();
    if (!document())
        return;
    document()->applyCharacterFormat(pane(), QStringLiteral("font"), chosen);
    announceChange(kFontChange);
}
