/*
 * Shows a colour as a swatch and lets many wells share one colour dialog, with g_colorPanelClient
 * naming the well it currently edits. Choices from the dialog and from the favourites pull-down
 * both arrive in chooseKolor, which redraws the swatch and emits kolorChanged.
 */
#include "Views/NBColorWell.h"

#include "FormatPanelControllers/NBColorPanelFlags.h"
#include "LBDocument.h"
#include "bwQtColor.h"
#include "bwSharedPanels.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

NBColorWell::NBColorWell(Kolor defaultKolor, QWidget *parent)
    : QWidget(parent), m_defaultKolor(defaultKolor), m_favorites(this)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_swatch = new QPushButton(this);
    m_swatch->setFixedSize(44, 24);
    m_swatch->setIconSize(QSize(34, 14));
    m_favoritesButton = new QToolButton(this);
    layout->addWidget(m_swatch);
    layout->addWidget(m_favoritesButton);
    m_favorites.setPopupButton(m_favoritesButton);
    m_favorites.setDelegate(this);
    connect(m_swatch, &QPushButton::clicked, this, &NBColorWell::openColorPanel);
    updateSwatch();
}

NBColorWell::~NBColorWell()
{
    // The shared pointer does not own the well, so without this it would go on naming a destroyed
    // object.
    if (g_colorPanelClient == this)
        g_colorPanelClient = nullptr;
}

void NBColorWell::setKolor(Kolor kolor)
{
    m_kolor = kolor;
    updateSwatch();
}

void NBColorWell::chooseKolor(Kolor kolor)
{
    setKolor(kolor);
    Q_EMIT kolorChanged();
}

bool NBColorWell::isActive() const
{
    return g_colorPanelClient == this;
}

// The panel edits this well's colour until another client takes it.
void NBColorWell::openColorPanel()
{
    if (m_document)
        m_document->setBlockChanges(true);
    QColorDialog *panel = SharedColorPanel();
    // Drops every receiver of this signal, so the former client stops listening and repeated
    // clicks on one well don't stack up connections.
    QObject::disconnect(panel, &QColorDialog::currentColorChanged, nullptr, nullptr);
    g_colorPanelClient = this;
    g_colorPanelTag = kColorPanelFormatWell;
    g_colorPanelReady = false;
    if (KolorIsValid(m_kolor))
        panel->setCurrentColor(QColorFromColor(ColorFromKolor(m_kolor)));
    // Connected only after setCurrentColor, so loading the well's own colour does not come back as
    // a user's choice.
    connect(panel, &QColorDialog::currentColorChanged, this, [this](const QColor &color) {
        if (g_colorPanelClient == this)
            chooseKolor(KolorFromColorCore(ColorFromQColor(color)));
    });
    panel->show();
    panel->raise();
    g_colorPanelReady = true;
    if (m_document)
        m_document->setBlockChanges(false);
}

void NBColorWell::updateSwatch()
{
    QPixmap pixmap(34, 14);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setPen(QColor(128, 128, 128));
    if (KolorIsValid(m_kolor))
        painter.fillRect(pixmap.rect(), QColorFromColor(ColorFromKolor(m_kolor)));
    else
        painter.drawLine(0, 13, 33, 0);
    // A one-pixel outline extends one pixel past the rectangle's size, so 34 by 14 becomes 33 by
    // 13 to keep the right and bottom edges inside.
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    painter.end();
    m_swatch->setIcon(QIcon(pixmap));
}
