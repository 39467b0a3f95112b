#pragma once

#include "BWColorWell.h"
#include "BWFavoriteColorManager.h"
#include "bwKolor.h"

#include <QWidget>

class LBDocument;
class QPushButton;
class QToolButton;

// A colour control: a swatch that hands its colour to the shared colour panel
// when clicked, with the favourite-colours pull-down beside it. A format
// panel's well names the text document whose selection it colours: while it
// hands its colour to the panel, the document takes no change, so the panel's
// echo of the well's colour does not reach that text.
class NBColorWell : public QWidget, public BWColorWell, public BWFavoriteColorDelegate
{
    Q_OBJECT

public:
    // The default is what the pull-down's "Default" applies.
    explicit NBColorWell(Kolor defaultKolor, QWidget *parent = nullptr);
    ~NBColorWell() override;

    Kolor kolor() const { return m_kolor; }
    // The colour as it is stored: none for a transparent one.
    Kolor storedKolor() const { return KolorIsValid(m_kolor) ? m_kolor : kNoKolor; }
    // Shows the colour; tells nobody.
    void setKolor(Kolor kolor);
    // The user's choice: shows it and emits kolorChanged.
    void chooseKolor(Kolor kolor);
    // Whether the pull-down's colours may be transparent (no colour).
    bool isActive() const override;
    // Hands the colour to the shared colour panel, which edits it from now on.
    void openColorPanel();
    QToolButton *favoritesButton() const { return m_favoritesButton; }
    // Not owned; none for a well outside the format panels.
    LBDocument *document() const { return m_document; }
    void setDocument(LBDocument *document) { m_document = document; }

    Kolor kolorForPopup(QToolButton *) override { return m_kolor; }
    Kolor defaultKolorForPopup(QToolButton *) override { return m_defaultKolor; }
    void changeKolor(Kolor kolor, QToolButton *) override { chooseKolor(kolor); }

Q_SIGNALS:
    void kolorChanged();

private:
    void updateSwatch();

    LBDocument *m_document = nullptr;
    Kolor m_kolor = kNoKolor;
    Kolor m_defaultKolor;
    QPushButton *m_swatch = nullptr;
    QToolButton *m_favoritesButton = nullptr;
    BWFavoriteColorManager m_favorites;
};
