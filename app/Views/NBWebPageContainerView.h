#pragma once

#include <QPointer>
#include <QWidget>

// The frame around a web note's page: a bar strip above the page (where the
// note's controls lie) and a one-pixel grey frame around it. While the page
// is hidden (its load failed) the frame says so in the page's place. It never
// takes the focus itself.
class NBWebPageContainerView : public QWidget
{
    Q_OBJECT

public:
    explicit NBWebPageContainerView(QWidget *parent = nullptr);

    // The page it frames, a child; null for none.
    QWidget *contentView() const { return m_contentView; }
    void setContentView(QWidget *view);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_contentView;
};
