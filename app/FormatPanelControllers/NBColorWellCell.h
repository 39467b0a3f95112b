#pragma once

#include <QAbstractButton>

// A swatch of one of the user's highlight colours: the preset whose index is
// the button's tag. Pressed, it shows a dark-to-light gradient behind the colour.
class NBColorWellCell : public QAbstractButton
{
    Q_OBJECT

public:
    explicit NBColorWellCell(int tag, QWidget *parent = nullptr);

    int tag() const { return m_tag; }
    QSize sizeHint() const override { return {24, 24}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_tag;
};
