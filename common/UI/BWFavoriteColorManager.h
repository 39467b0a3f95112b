#pragma once

#include "bwKolor.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QToolButton>

#include <vector>

class BWPreferences;
class QAction;
class QMenu;

// The control that owns a colour with a favourites menu: what it shows, its
// default, and how a colour chosen from the menu is applied.
class BWFavoriteColorDelegate
{
public:
    virtual ~BWFavoriteColorDelegate() = default;
    virtual Kolor kolorForPopup(QToolButton *popup) = 0;
    virtual Kolor defaultKolorForPopup(QToolButton *popup) = 0;
    virtual void changeKolor(Kolor kolor, QToolButton *popup) = 0;
};

// The small pull-down menu beside a colour control: the user's favourite
// colours (one list for the whole application), black, white, transparent
// and the control's default, adding and removing the current colour, copying
// a colour from one control and pasting it into another, and the current
// colour's values.
//
// The favourite items are rebuilt lazily: a change to the list only marks
// every manager, and each rebuilds on the next opening of its menu.
//
// Main thread only.
class BWFavoriteColorManager : public QObject
{
    Q_OBJECT

public:
    // Menu item indexes.
    enum Item : int {
        kTitleItem = 0,
        kAddItem = 1,
        kDeleteItem = 2,
        kValueItem = 3,
        kCopyItem = 5,
        kPasteItem = 6,
        kBlackItem = 8,
        kWhiteItem = 9,
        kTransparentItem = 10,
        kDefaultItem = 11,
        kFirstFavoriteItem = 13,
    };
    static constexpr Kolor kBlack{0x64000000u};
    static constexpr Kolor kWhite{0x64FFFFFFu};

    explicit BWFavoriteColorManager(QObject *parent = nullptr);
    ~BWFavoriteColorManager() override;

    // Replaces the favourites with the colour texts stored under the key and
    // remembers the key for saving.
    static void loadColors(const BWPreferences &store, const QString &key);
    // Stores the favourites under the remembered key; an empty list is stored
    // too, so that deleting the last favourite lasts.
    static void saveColors(BWPreferences &store);
    static size_t kolorCount();
    static Kolor kolorAtIndex(size_t index);
    // Adds a valid colour other than black and white, first taking out an
    // equal favourite; posts "hfbw.favoriteColor".
    static void addKolor(Kolor kolor, bool atEnd);
    // Removes the first equal favourite and posts "hfbw.favoriteColor"; a
    // colour that is no favourite changes nothing.
    static void deleteKolor(Kolor kolor);
    // Forgets the copied colour (a new process has none).
    static void clearCopiedKolor();

    // The pull-down whose menu this manager fills; setting it builds the menu.
    QToolButton *popupButton() const { return m_popupButton; }
    void setPopupButton(QToolButton *popup);
    BWFavoriteColorDelegate *delegate() const { return m_delegate; }
    void setDelegate(BWFavoriteColorDelegate *delegate) { m_delegate = delegate; }

    // Does what choosing the item of the index does.
    void handleColorCommand(int index);
    QMenu *menu() const { return m_menu; }
    // Brings the menu up to date as its opening does.
    void menuWillOpen();
    // The item that shows the colour: the transparent, black or white item, a
    // favourite's item, else "Add to Favorites".
    static int standardItemColor(Kolor kolor);

private:
    void setupMenus();
    void setupFavoriteColors();
    void updateValueItems();
    Kolor currentKolor() const;
    Kolor defaultKolor() const;

    QPointer<QToolButton> m_popupButton;
    BWFavoriteColorDelegate *m_delegate = nullptr;
    QMenu *m_menu = nullptr;
    QMenu *m_valueMenu = nullptr;
    bool m_setupComplete = false;
    bool m_needColors = true;
};
