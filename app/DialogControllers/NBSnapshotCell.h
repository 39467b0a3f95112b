#pragma once

#include <QPushButton>

// The snapshot sheet's start button: the picture "Snapshot Pressed" while it
// is held down, else "Snapshot Normal", filling the button.
class NBSnapshotCell : public QPushButton
{
    Q_OBJECT

public:
    explicit NBSnapshotCell(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
