#include "BWFavoriteColorManager.h"

#include "BWPreferences.h"
#include "NotificationCenter.h"
#include "bwKolorString.h"
#include "bwLog.h"
#include "bwQtColor.h"

#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

#include <algorithm>

namespace {

const QString kFavoritesChanged = QStringLiteral("hfbw.favoriteColor");

struct FavoriteColors
{
    std::vector<Kolor> kolors;
    QString key;
    Kolor copied = kNoKolor;
    bool haveCopied = false;
};

FavoriteColors &Favorites()
{
    static FavoriteColors favorites;
    return favorites;
}

// A 15-point swatch: white, crossed for no colour, filled with any other
// colour, outlined in grey.
QIcon SwatchFor(Kolor kolor)
{
    QPixmap pixmap(15, 15);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    const QRectF square(0.5, 0.5, 14, 14);
    painter.setPen(QColor(128, 128, 128));
    if (!KolorIsValid(kolor)) {
        painter.drawLine(square.topLeft(), square.bottomRight());
        painter.drawLine(square.bottomLeft(), square.topRight());
    } else if (kolor != BWFavoriteColorManager::kWhite) {
        painter.fillRect(square, QColorFromColor(ColorFromKolor(kolor)));
    }
    painter.drawRect(square);
    return QIcon(pixmap);
}

// Items keep a swatch once they have one; the copy and paste items are
// cleared first, as their colour changes.
void SetMenuItemColor(QAction *item, Kolor kolor)
{
    if (item->icon().isNull())
        item->setIcon(SwatchFor(kolor));
}

void PostFavoritesChanged()
{
    platform::Center().postNotification(kFavoritesChanged);
}

} // namespace

BWFavoriteColorManager::BWFavoriteColorManager(QObject *parent) : QObject(parent)
{
    platform::Center().addObserver(this, kFavoritesChanged, nullptr, [this](const auto &) { m_needColors = true; });
}

BWFavoriteColorManager::~BWFavoriteColorManager()
{
    platform::Center().removeObserver(this);
}

void BWFavoriteColorManager::loadColors(const BWPreferences &store, const QString &key)
{
    FavoriteColors &favorites = Favorites();
    favorites.key = key;
    favorites.kolors.clear();
    for (const QVariant &text : store.arrayForKey(key).value_or(QVariantList()))
        favorites.kolors.push_back(KolorFromString(text.toString()));
}

void BWFavoriteColorManager::saveColors(BWPreferences &store)
{
    const FavoriteColors &favorites = Favorites();
    if (favorites.key.isEmpty())
        return;
    QVariantList texts;
    for (Kolor kolor : favorites.kolors)
        texts.append(NewKolorString(kolor));
    store.setObject(texts, favorites.key);
}

size_t BWFavoriteColorManager::kolorCount()
{
    return Favorites().kolors.size();
}

Kolor BWFavoriteColorManager::kolorAtIndex(size_t index)
{
    const std::vector<Kolor> &kolors = Favorites().kolors;
    BW_ASSERT(index < kolors.size(), "Index out of range", return kNoKolor);
    return kolors[index];
}

void BWFavoriteColorManager::addKolor(Kolor kolor, bool atEnd)
{
    if (!KolorIsValid(kolor) || kolor == kBlack || kolor == kWhite)
        return;
    std::vector<Kolor> &kolors = Favorites().kolors;
    if (auto found = std::find(kolors.begin(), kolors.end(), kolor); found != kolors.end())
        kolors.erase(found);
    kolors.insert(atEnd ? kolors.end() : kolors.begin(), kolor);
    PostFavoritesChanged();
}

void BWFavoriteColorManager::deleteKolor(Kolor kolor)
{
    std::vector<Kolor> &kolors = Favorites().kolors;
    auto found = std::find(kolors.begin(), kolors.end(), kolor);
    if (found == kolors.end())
        return;
    kolors.erase(found);
    PostFavoritesChanged();
}

void BWFavoriteColorManager::clearCopiedKolor()
{
    Favorites().copied = kNoKolor;
    Favorites().haveCopied = false;
}

int BWFavoriteColorManager::standardItemColor(Kolor kolor)
{
    if (!KolorIsValid(kolor))
        return kTransparentItem;
    if (kolor == kBlack)
        return kBlackItem;
    if (kolor == kWhite)
        return kWhiteItem;
    const std::vector<Kolor> &kolors = Favorites().kolors;
    if (auto found = std::find(kolors.begin(), kolors.end(), kolor); found != kolors.end())
        return kFirstFavoriteItem + static_cast<int>(found - kolors.begin());
    return kAddItem;
}

void BWFavoriteColorManager::setPopupButton(QToolButton *popup)
{
    m_popupButton = popup;
    if (popup)
        setupMenus();
}

Kolor BWFavoriteColorManager::currentKolor() const
{
    return m_delegate ? m_delegate->kolorForPopup(m_popupButton) : kNoKolor;
}

Kolor BWFavoriteColorManager::defaultKolor() const
{
    return m_delegate ? m_delegate->defaultKolorForPopup(m_popupButton) : kNoKolor;
}

void BWFavoriteColorManager::setupMenus()
{
    if (m_setupComplete) {
        m_popupButton->setMenu(m_menu);
        return;
    }
    m_menu = new QMenu(m_popupButton);
    // The title item keeps the indexes of the items below it; the button
    // itself shows the star.
    m_menu->addAction(QStringLiteral("\u2605"))->setVisible(false);
    m_menu->addAction(QStringLiteral("Add to Favorites"));
    m_menu->addAction(QStringLiteral("Delete From Favorites"));
    m_valueMenu = new QMenu(QStringLiteral("Color Value"), m_menu);
    for (int style = 1; style <= 3; ++style)
        m_valueMenu->addAction(QString());
    m_menu->addMenu(m_valueMenu);
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("Copy Color"));
    m_menu->addAction(QStringLiteral("Paste Color"));
    m_menu->addSeparator();
    for (const char *title : {"Black", "White", "Transparent", "Default"})
        m_menu->addAction(QString::fromLatin1(title));

    connect(m_menu, &QMenu::aboutToShow, this, &BWFavoriteColorManager::menuWillOpen);
    connect(m_valueMenu, &QMenu::aboutToShow, this, &BWFavoriteColorManager::updateValueItems);
    connect(m_menu, &QMenu::triggered, this, [this](QAction *item) {
        // The value items answer nothing; they reach here through their submenu.
        if (const int index = static_cast<int>(m_menu->actions().indexOf(item)); index >= 0)
            handleColorCommand(index);
    });
    m_popupButton->setText(QStringLiteral("\u2605"));
    m_popupButton->setPopupMode(QToolButton::InstantPopup);
    m_popupButton->setMenu(m_menu);
    m_setupComplete = true;
    m_needColors = true;
}

void BWFavoriteColorManager::setupFavoriteColors()
{
    const QList<QAction *> items = m_menu->actions();
    for (qsizetype index = kDefaultItem + 1; index < items.size(); ++index) {
        m_menu->removeAction(items[index]);
        delete items[index];
    }
    SetMenuItemColor(items[kBlackItem], kBlack);
    SetMenuItemColor(items[kWhiteItem], kWhite);
    SetMenuItemColor(items[kTransparentItem], kNoKolor);
    SetMenuItemColor(items[kDefaultItem], defaultKolor());
    if (Favorites().kolors.empty())
        return;
    m_menu->addSeparator();
    for (Kolor kolor : Favorites().kolors)
        m_menu->addAction(SwatchFor(kolor), ColorDisplayString(kolor, 1));
}

void BWFavoriteColorManager::menuWillOpen()
{
    if (!m_menu)
        return;
    if (m_needColors) {
        setupFavoriteColors();
        m_needColors = false;
    }
    const QList<QAction *> items = m_menu->actions();
    FavoriteColors &favorites = Favorites();
    items[kCopyItem]->setIcon(SwatchFor(currentKolor()));
    items[kPasteItem]->setIcon(SwatchFor(favorites.haveCopied ? favorites.copied : defaultKolor()));
}

void BWFavoriteColorManager::updateValueItems()
{
    const Kolor kolor = currentKolor();
    const QList<QAction *> items = m_valueMenu->actions();
    for (int style = 1; style <= 3; ++style)
        items[style - 1]->setText(ColorDisplayString(kolor, style));
}

void BWFavoriteColorManager::handleColorCommand(int index)
{
    FavoriteColors &favorites = Favorites();
    Kolor chosen = kNoKolor;
    switch (index) {
    case kAddItem:
        addKolor(currentKolor(), true);
        return;
    case kDeleteItem:
        deleteKolor(currentKolor());
        return;
    case kCopyItem:
        favorites.copied = currentKolor();
        favorites.haveCopied = true;
        m_needColors = true;
        return;
    case kPasteItem:
        if (!favorites.haveCopied) {
            favorites.copied = defaultKolor();
            favorites.haveCopied = true;
        }
        chosen = favorites.copied;
        break;
    case kBlackItem:
        chosen = kBlack;
        break;
    case kWhiteItem:
        chosen = kWhite;
        break;
    case kTransparentItem:
        chosen = kNoKolor;
        break;
    case kDefaultItem:
        chosen = defaultKolor();
        break;
    default:
        if (index < kFirstFavoriteItem || static_cast<size_t>(index - kFirstFavoriteItem) >= favorites.kolors.size()) {
            LogString("Unexpected values command");
            return;
        }
        chosen = favorites.kolors[static_cast<size_t>(index - kFirstFavoriteItem)];
        break;
    }
    if (m_delegate)
        m_delegate->changeKolor(chosen, m_popupButton);
}
