/*
 * Runs two table panels, one for cell colour and one for the border. In both, selectionChanged
 * fills the controls from the selection's properties, and a change in a control goes straight to
 * the document for the current pane. The cell panel also sends the document a mode saying which
 * cells a colour reaches, kept in one variable shared by its instances. The border panel writes
 * through applyBorder, and switching the border on or off sets several properties as one step and
 * then reads the result back.
 */
#include "FormatPanelControllers/NBFormatTableCellVC.h"

#include "FormatPanelControllers/NBFormatTableDimensionVC.h"
#include "Model/NBLumaretDocument.h"
#include "NotificationCenter.h"
#include "Views/NBColorWell.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr Kolor kLightGrey{0x64CCCCCCu};
constexpr Kolor kWhite{0x64FFFFFFu};
constexpr measure kHalfPoint = 6350;

// Which cells a colour reaches, for every cell panel of the process.
int g_colorApplication = 0;

} // namespace

QWidget *NBFormatTableCellVC::loadView()
{
    auto *view = new QWidget;
    view->setToolTip(tr("Cell Color"));
    auto *layout = new QVBoxLayout(view);
    auto *form = new QFormLayout;
    m_backgroundColorSwatch = new NBColorWell(kNoKolor, view);
    form->addRow(tr("Color:"), m_backgroundColorSwatch);
    layout->addLayout(form);
    m_applyOption = new QButtonGroup(view);
    static const char *const kModes[] = {"Selected cells", "Rows", "Columns", "Whole table"};
    int mode = 0;
    for (const char *title : kModes) {
        auto *cell = new QRadioButton(tr(title), view);
        // The button id is the mode itself, 0 for "Selected cells" to 3 for "Whole table". It is
        // stored and sent to the document as it is, so reordering the titles would change what
        // each one does.
        m_applyOption->addButton(cell, mode++);
        layout->addWidget(cell);
    }
    connect(m_applyOption, &QButtonGroup::idClicked, this, &NBFormatTableCellVC::setColorApplication);
    connect(m_backgroundColorSwatch, &NBColorWell::kolorChanged, this, [this] {
        if (document())
            document()->applyTableFormat(pane(), QStringLiteral("t_color"),
                                         uint(m_backgroundColorSwatch->storedKolor().value()));
    });
    return view;
}

void NBFormatTableCellVC::awakeFromNib()
{
    NBFormatTextBaseVC::awakeFromNib();
    // A new panel starts from the mode last chosen in any cell panel, not from the first button.
    ShowChoice(m_applyOption, g_colorApplication);
    m_backgroundColorSwatch->setDocument(document());
    ObserveTableChanges(this, document());
}

// The document colours cells by the mode the panel shows.
void NBFormatTableCellVC::selectionChanged(const platform::Notification *notice)
{
    const std::optional<QVariantMap> properties = propertiesForNotice(&NBPropertyCache::tableProperties, notice);
    if (!properties)
        return;
    m_backgroundColorSwatch->setKolor(KolorOfProperty(properties->value(QStringLiteral("t_color"))));
    // The mode is sent again with each selection shown, because the document keeps its own copy,
    // which may differ from the one remembered for the process.
    document()->applyTableFormat(pane(), QStringLiteral("apply"), g_colorApplication);
}

void NBFormatTableCellVC::setColorApplication(int mode)
{
    // The mode is remembered even without a document, and selectionChanged passes it on later.
    g_colorApplication = mode;
    if (document())
        document()->applyTableFormat(pane(), QStringLiteral("apply"), mode);
}

QWidget *NBFormatTableBorderVC::loadView()
{
    auto *view = new QWidget;
    view->setToolTip(tr("Table Border"));
    auto *form = new QFormLayout(view);
    m_showBorderButton = new QCheckBox(tr("Border"), view);
    m_borderColorSwatch = new NBColorWell(kLightGrey, view);
    m_backgroundColorSwatch = new NBColorWell(kWhite, view);
    form->addRow(m_showBorderButton);
    form->addRow(tr("Lines:"), m_borderColorSwatch);
    form->addRow(tr("Background:"), m_backgroundColorSwatch);
    connect(m_showBorderButton, &QCheckBox::clicked, this, &NBFormatTableBorderVC::setShowBorder);
    connect(m_borderColorSwatch, &NBColorWell::kolorChanged, this, [this] {
        applyBorder(QStringLiteral("b_color"), uint(m_borderColorSwatch->storedKolor().value()));
    });
    connect(m_backgroundColorSwatch, &NBColorWell::kolorChanged, this, [this] {
        applyBorder(QStringLiteral("b_back_color"), uint(m_backgroundColorSwatch->storedKolor().value()));
    });
    return view;
}

void NBFormatTableBorderVC::awakeFromNib()
{
    NBFormatTextBaseVC::awakeFromNib();
    m_borderColorSwatch->setDocument(document());
    m_backgroundColorSwatch->setDocument(document());
    ObserveTableChanges(this, document());
}

// The border properties come from the document: the cache keeps none.
void NBFormatTableBorderVC::selectionChanged(const platform::Notification *notice)
{
    Pane *current = pane();
    // Without a pane there is nothing to ask the document about, so the controls keep what they
    // last showed.
    if (!current || isForeignNotice(notice))
        return;
    const std::optional<QVariantMap> border = document()->borderProperties(current, kDomainTable);
    if (!border)
        return;
    m_backgroundColorSwatch->setKolor(KolorOfProperty(border->value(QStringLiteral("b_back_color"))));
    m_borderColorSwatch->setKolor(KolorOfProperty(border->value(QStringLiteral("b_color"))));
    // Both the plain border and the one with a title tick the box. setChecked does not emit
    // clicked, so showing the state does not run setShowBorder.
    m_showBorderButton->setChecked(border->value(QStringLiteral("type")).toInt() != kTableBorderNone);
}

void NBFormatTableBorderVC::applyBorder(const QString &key, const QVariant &value)
{
    // The wells' handlers call this without a check of their own, so the test for a document
    // belongs here.
    if (document())
        document()->applyBorderFormat(pane(), key, value, kDomainTable);
}

void NBFormatTableBorderVC::setShowBorder()
{
    Pane *current = pane();
    if (!current)
        return;
    const bool on = m_showBorderButton->isChecked();
    // The title row is looked up before anything is written, as it decides the border type; a
    // table whose properties cannot be had counts as having none.
    const std::optional<QVariantMap> table = NBPropertyCache::sharedInstance().tableProperties(document(), current);
    const bool titleRow = table && table->value(QStringLiteral("title_row")).toBool();
    {
        // The step lasts to the closing brace, so it is over before the panel reads the border
        // back.
        const NBTableFormatStep step(*document(), current);
        if (on) {
            // Switching the border on writes type, colour and width together, so the lines return
            // to light grey and half a point whatever they were before. Switching it off writes
            // the type alone.
            applyBorder(QStringLiteral("type"), titleRow ? kTableBorderWithTitle : kTableBorderPlain);
            applyBorder(QStringLiteral("b_color"), uint(kLightGrey.value()));
            applyBorder(QStringLiteral("b_width"), kHalfPoint);
        } else {
            applyBorder(QStringLiteral("type"), kTableBorderNone);
        }
    }
    // The cache may still hold the table properties fetched above, from before the change, so it
    // is emptied first. The null notice then makes the panel reread the border and show what the
    // document accepted.
    NBPropertyCache::sharedInstance().releaseProperties();
    selectionChanged(nullptr);
}
