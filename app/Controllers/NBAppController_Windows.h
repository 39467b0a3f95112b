#pragma once

#include "Model/NBNotebookParts.h"

#include <QWidget>

#include <cstdint>
#include <functional>

class NBNotebook;

// The window shown for a notebook until its window controller takes its
// place: an empty top-level window titled with the notebook's name. It
// remembers when it was last in front, which orders the windows front to back.
class NBPlainNotebookWindow final : public QWidget, public NBNotebookWindow
{
public:
    NBPlainNotebookWindow(NBNotebook &notebook, std::function<void()> quit);
    ~NBPlainNotebookWindow() override;

    NBNotebook &notebook() const { return m_notebook; }
    uint64_t frontStamp() const { return m_frontStamp; }
    // Puts the window in front of every other.
    void bringForward();

    // NBNotebookWindow.
    bool isVisible() const override { return QWidget::isVisible(); }
    bool isZoomed() const override { return isMaximized(); }
    QRectF contentRect() const override { return QRectF(geometry()); }
    double navigatorWidth() const override { return 0; }
    std::optional<int32_t> workbenchFunction() const override { return std::nullopt; }
    int32_t shownPageLockReason() const override { return 0; }

protected:
    bool event(QEvent *event) override;

private:
    NBNotebook &m_notebook;
    uint64_t m_frontStamp = 0;
};
