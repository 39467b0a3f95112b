/*
 * Builds the about box as a column of centred labels and two link views, and lets one box exist at
 * a time. The introducing call builds a box when the guarded pointer is empty, then shows, raises
 * and activates whichever box the pointer holds. Closing the box deletes it, which empties the
 * pointer, so a later call builds a new one from its own description.
 */
#include "BWAboutController.h"

#include "bwUISupport.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTextDocument>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

namespace {

// Set to null by Qt when the box is destroyed, so nothing here has to reset it on closing.
QPointer<BWAboutController> s_shown;

QLabel *_centredLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// A read-only view of a link text, which it owns, fitted to it and centred.
QTextEdit *_linkView(std::unique_ptr<QTextDocument> ownedLink, QWidget *parent)
{
    QTextDocument &link = *ownedLink;
    auto *view = new QTextEdit(parent);
    view->setReadOnly(true);
    view->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    view->setFrameShape(QFrame::NoFrame);
    // The fitted width leaves no room for the view's own margins: never wrap.
    view->setLineWrapMode(QTextEdit::NoWrap);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->viewport()->setAutoFillBackground(false);
    // Measured before the view lays the link out at its own width.
    AdjustScrollViewForLink(view, link, true);
    // A text edit does not take ownership of a document set on it, so the document is released
    // here and made the view's child next; the view then deletes it.
    view->setDocument(ownedLink.release());
    link.setParent(view);
    // Pins the size the view has now, so the layout can neither stretch nor squeeze it.
    view->setFixedSize(view->size());
    return view;
}

}  // namespace

QString BWAboutController::applicationDisplayName()
{
    return QStringLiteral("Wenlow ") + QCoreApplication::applicationName();
}

QString BWAboutController::versionText()
{
    const QString version = QCoreApplication::applicationVersion();
    const QString build = qApp->property("HFBuild").toString();
    // Version "2.1" with build "345" gives "2.1 (345)"; without a build it gives "2.1 (2.1)".
    return QStringLiteral("%1 (%2)").arg(version, build.isEmpty() ? version : build);
}

BWAboutController *BWAboutController::shownWindow()
{
    return s_shown.data();
}

void BWAboutController::introduceWenlowApp(const QString &description)
{
    if (!s_shown) {
        s_shown = new BWAboutController(description);
        // Sized first, because centring needs the final size.
        s_shown->adjustSize();
        CentreWindowOnScreen(s_shown);
    }
    s_shown->show();
    s_shown->raise();
    s_shown->activateWindow();
}

BWAboutController::BWAboutController(const QString &description)
{
    // Without this a closed box would only be hidden, and the next call would show it again with
    // its old description.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("BWAboutHF3"));
    setWindowTitle(QStringLiteral("About %1").arg(applicationDisplayName()));
    const QUrl site(QString::fromLatin1(kMakerWebSite));

    auto *layout = new QVBoxLayout(this);
    auto *icon = new QLabel(this);
    icon->setPixmap(QApplication::windowIcon().pixmap(64, 64));
    icon->setAlignment(Qt::AlignHCenter);
    layout->addWidget(icon);
    QLabel *name = _centredLabel(applicationDisplayName(), this);
    QFont bold = name->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    name->setFont(bold);
    layout->addWidget(name);
    layout->addWidget(_centredLabel(versionText(), this));
    const QString copyright = qApp->property("NSHumanReadableCopyright").toString();
    if (!copyright.isEmpty())
        layout->addWidget(_centredLabel(copyright, this));
    layout->addWidget(_centredLabel(description, this));
    layout->addWidget(_linkView(LinkText(site.toString(), site.host(), Qt::AlignHCenter), this), 0,
                      Qt::AlignHCenter);
    // Resolved as a relative reference, so the page falls below the site's path only while that
    // path ends in "/".
    const QUrl license = site.resolved(QUrl(QStringLiteral("license/")));
    layout->addWidget(_linkView(LinkText(license.toString(), QStringLiteral("License"), Qt::AlignHCenter), this), 0,
                      Qt::AlignHCenter);
    setMinimumWidth(320);
}
