#include "Views/NBWorkbenchView.h"

#include "Controllers/NBPrefController.h"

#include "NotificationCenter.h"
#include "bwAppearance.h"
#include "bwKolor.h"
#include "bwLog.h"
#include "bwQtColor.h"

#include <QLabel>
#include <QPaintEvent>
#include <QPainter>

#include <array>

namespace {

constexpr std::array<const char *, 7> kFunctionNames = {
    "Drawing Tools", "Favorites", "Format Panel", "Search Results", "Tag Summary", "Templates", "Warnings & Messages",
};

} // namespace

NBWorkbenchView::NBWorkbenchView(QWidget *parent) : BWView(parent), m_functionField(new QLabel(this))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_functionField->setAlignment(Qt::AlignCenter);
    m_functionField->setGeometry(1, 0, width() - 1, kHeaderHeight - 1);
}

QString NBWorkbenchView::functionName(int32_t function)
{
    if (function < 0 || size_t(function) >= kFunctionNames.size())
        return QString();
    return QString::fromLatin1(kFunctionNames[size_t(function)]);
}

bool NBWorkbenchView::hasPane(int32_t)
{
    return false;
}

QString NBWorkbenchView::headerText() const
{
    return m_functionField->text();
}

void NBWorkbenchView::setWorkbenchFunction(int32_t function, bool record)
{
    if (function != m_function) {
        if (function != kWorkbenchSearch)
            platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("hfquilo.stopSearch"));
        if (function == kWorkbenchClosed) {
            m_function = function;
            return;
        }
        BW_ASSERT(function >= kWorkbenchDrawing && function <= kWorkbenchMessages, "Unknown workbench", return);
        m_function = function;
        if (record)
            NBPrefController::sharedInstance().setWorkbenchFunction(function);
    }
    m_functionField->setText(functionName(function));
}

void NBWorkbenchView::resizeEvent(QResizeEvent *event)
{
    BWView::resizeEvent(event);
    m_functionField->setGeometry(1, 0, width() - 1, kHeaderHeight - 1);
}

void NBWorkbenchView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), QColorFromColor(ColorFromKolor(g_formatPanelBackground.load())));
    painter.setPen(QPen(QColorFromColor(GrayColor(4)), 1));
    painter.drawLine(QPointF(0.5, event->rect().top()), QPointF(0.5, event->rect().bottom() + 1));
    painter.drawLine(QPointF(0, kHeaderHeight - 0.5), QPointF(width(), kHeaderHeight - 0.5));
}
