#pragma once

#include <QAbstractButton>

// A standard section colour of the current colour scheme: the colour whose
// index is the button's tag. A change of scheme shows at once.
class NBSectionColorCell : public QAbstractButton
{
    Q_OBJECT

public:
    explicit NBSectionColorCell(int tag, QWidget *parent = nullptr);
    ~NBSectionColorCell() override;

    int tag() const { return m_tag; }
    QSize sizeHint() const override { return {22, 22}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_tag;
};
