#include "bwUISupport.h"

#include "bwKernelGraphics.h"
#include "bwQtColor.h"
#include "bwSystemColor.h"

#include <QApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QUrl>

#include <cmath>

std::unique_ptr<QTextDocument> LinkText(const QString &url, const QString &title, Qt::Alignment alignment)
{
    auto link = std::make_unique<QTextDocument>();
    link->setDefaultFont(g_systemFont ? *g_systemFont : QApplication::font());
    link->setDocumentMargin(0);
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::NoWrap);
    link->setDefaultTextOption(option);

    QTextCharFormat format;
    format.setFontUnderline(true);
    format.setForeground(QColorFromColor(LinkColor()));
    const QUrl target(url);
    if (target.isValid()) {
        format.setAnchor(true);
        format.setAnchorHref(target.toString());
    }
    QTextCursor cursor(link.get());
    cursor.insertText(title + u' ', format);
    return link;
}

void AdjustScrollViewForLink(QTextEdit *textView, const QTextDocument &linkText, bool centre)
{
    if (!textView)
        return;
    const QRect old = textView->geometry();
    const QSizeF measured = linkText.size();
    const int width = int(std::ceil(float(measured.width()) + 4.0f));
    const int height = int(std::ceil(measured.height()));
    // The top edge stays; with centre the link stays centred in the old frame.
    const int x = centre ? old.x() + int(std::floor((old.width() - width) / 2.0)) : old.x();
    textView->setGeometry(x, old.y(), width, height);
}
