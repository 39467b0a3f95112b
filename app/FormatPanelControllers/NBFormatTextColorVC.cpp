/*
 * Shows the text and background colours of the selection in two wells and applies a colour picked
 * in either one. A pick travels from the well's signal through applyWell into the document's
 * character format, while notices travel the other way through selectionChanged into both wells.
 * The two directions share the property keys "color" and "c_back_color".
 */
#include "FormatPanelControllers/NBFormatTextColorVC.h"

#include "Model/NBLumaretDocument.h"
#include "NotificationCenter.h"
#include "Views/NBColorWell.h"

#include <QFormLayout>
#include <QWidget>

namespace {


} // namespace

QWidget *NBFormatTextColorVC::loadView()
{
    auto *view = new QWidget;
    view->setToolTip(tr("Text Color"));
    auto *form = new QFormLayout(view);
    // The text wells claim the colour panel without blocking the document.
    m_textColorSwatch = new NBColorWell(kOpaqueBlack, view);
    m_backgroundColorSwatch = new NBColorWell(kNoKolor, view);
    form->addRow(tr("Text:"), m_textColorSwatch);
    form->addRow(tr("Background:"), m_backgroundColorSwatch);
    connect(m_textColorSwatch, &NBColorWell::kolorChanged, this,
            [this] { applyWell(m_textColorSwatch, QStringLiteral("color")); });
    connect(m_backgroundColorSwatch, &NBColorWell::kolorChanged, this,
            [this] { applyWell(m_backgroundColorSwatch, QStringLiteral("c_back_color")); });
    return view;
}

void NBFormatTextColorVC::awakeFromNib()
{
    NBFormatTextBaseVC::awakeFromNib();
    observeBlockColorChanges();
    // The observer is tied to one document, so a panel that wakes without a document registers
    // none here.
    if (document()) {
        platform::Center().addObserver(this, QStringLiteral("hfquilo.colorChange"), static_cast<LBDocument *>(document()),
                                       [this](const platform::Notification &notice) { selectionChanged(&notice); });
    }
}

void NBFormatTextColorVC::selectionChanged(const platform::Notification *notice)
{
    const std::optional<QVariantMap> properties = propertiesForNotice(&NBPropertyCache::characterProperties, notice);
    if (!properties)
        return;
    // A key missing from the dictionary turns into kNoKolor, so a mixed selection leaves the well
    // without a colour.
    m_textColorSwatch->setKolor(KolorOfProperty(properties->value(QStringLiteral("color"))));
    m_backgroundColorSwatch->setKolor(KolorOfProperty(properties->value(QStringLiteral("c_back_color"))));
}

// The cache is left as it is and nothing is announced: the colour panel sends
// a stream of colours while the user drags in it.
void NBFormatTextColorVC::applyWell(NBColorWell *well, const QString &key)
{
    if (colorChangesBlocked() || !document())
        return;
    // The colour is stored as an unsigned number, the form KolorOfProperty reads back.
    document()->applyCharacterFormat(pane(), key, uint(well->storedKolor().value()));
}
