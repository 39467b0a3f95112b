/*
 * Shows the paragraph background colour of the selection in one colour well and writes a colour
 * picked there back to the paragraphs. selectionChanged reads p_back_color into the well, and
 * setBackgroundColor applies the well's stored colour under the same key.
 */
#include "FormatPanelControllers/NBFormatParaColorVC.h"

#include "Model/NBLumaretDocument.h"
#include "NotificationCenter.h"
#include "Views/NBColorWell.h"

#include <QFormLayout>
#include <QWidget>

QWidget *NBFormatParaColorVC::loadView()
{
    auto *view = new QWidget;
    view->setToolTip(tr("Paragraph Color"));
    auto *form = new QFormLayout(view);
    m_backgroundColorSwatch = new NBColorWell(kNoKolor, view);
    form->addRow(tr("Background:"), m_backgroundColorSwatch);
    connect(m_backgroundColorSwatch, &NBColorWell::kolorChanged, this, &NBFormatParaColorVC::setBackgroundColor);
    return view;
}

void NBFormatParaColorVC::awakeFromNib()
{
    NBFormatTextBaseVC::awakeFromNib();
    m_backgroundColorSwatch->setDocument(document());
    observeBlockColorChanges();
    if (document()) {
        // The sender is registered as a plain pointer, and the address of a base class can differ
        // from that of the derived object, so the cast must be the same one that posters of the
        // document's notifications use.
        platform::Center().addObserver(this, QStringLiteral("hfquilo.colorChange"), static_cast<LBDocument *>(document()),
                                       [this](const platform::Notification &notice) { selectionChanged(&notice); });
    }
}

void NBFormatParaColorVC::selectionChanged(const platform::Notification *notice)
{
    const std::optional<QVariantMap> properties = propertiesForNotice(&NBPropertyCache::paragraphProperties, notice);
    if (!properties)
        return;
    m_backgroundColorSwatch->setKolor(KolorOfProperty(properties->value(QStringLiteral("p_back_color"))));
}

void NBFormatParaColorVC::setBackgroundColor()
{
    if (colorChangesBlocked() || !document())
        return;
    document()->applyParagraphFormat(pane(), QStringLiteral("p_back_color"),
                                     uint(m_backgroundColorSwatch->storedKolor().value()));
}
