/*
 * Carries what the format panels share: building the view on first use, following notices, reading
 * properties and reporting changes. view() calls the subclass's loadView and then awakeFromNib,
 * which registers the observers; from there notices drive selectionChanged, unitsChanged and
 * domainChanged. A subclass reads values with propertiesForNotice, which drops notices about other
 * notebooks, and reports an edit with announceChange. When the panel's document or notebook
 * closes, shutDown clears both m_page and m_document. The free functions at the end serve measure
 * fields and the shared font panel.
 */
#include "FormatPanelControllers/NBFormatBaseVC.h"

#include "BWAlert.h"
#include "Controllers/NBWindowController.h"
#include "FormatPanelControllers/NBColorPanelFlags.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBNotebook.h"
#include "Model/NBNotebookNotices.h"
#include "Model/NBPage.h"
#include "Model/NBTextNote.h"
#include "NotificationCenter.h"
#include "Views/NBPageView.h"
#include "bwLog.h"
#include "bwMeasureControl.h"
#include "bwSharedPanels.h"
#include "host/LumaretHost.h"
#include "layout/draftLayout.h"
#include "panes/paneRecords.h"

#include <QFontDatabase>
#include <QFontDialog>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QMetaProperty>
#include <QTimer>
#include <QWidget>

NBFormatBaseVC::NBFormatBaseVC(const QString &nibName, std::shared_ptr<NBPage> page, NBLumaretDocument *document)
    : m_nibName(nibName), m_page(std::move(page)), m_document(document)
{
}

// A container that took the view as its child deletes it with its other children.
NBFormatBaseVC::~NBFormatBaseVC()
{
    platform::Center().removeObserver(this);
    if (m_view && !m_view->parent())
        delete m_view;
}

void NBFormatBaseVC::setWindowController(QObject *controller)
{
    m_windowController = qobject_cast<NBWindowController *>(controller);
}

QWidget *NBFormatBaseVC::view()
{
    if (!m_view) {
        // m_view is set before awakeFromNib runs, so overrides can already use view(). The window
        // controller must be set before the first call, or awakeFromNib reports it.
        m_view = loadView();
        awakeFromNib();
    }
    return m_view;
}

QWidget *NBFormatBaseVC::loadView()
{
    return new QWidget;
}

void NBFormatBaseVC::awakeFromNib()
{
    if (!m_windowController)
        BW_ASSERT_FAILED("windowController not set");
    platform::NotificationCenter &center = platform::Center();
    center.addObserver(this, QStringLiteral("lmb.selectionChange"), nullptr,
                       [this](const platform::Notification &notice) {
                           // A new selection lifts a colour block still in force before the panel
                           // shows it.
                           m_blockColorChanges = false;
                           selectionChanged(&notice);
                       });
    center.addObserver(this, QStringLiteral("lmb.unitChange"), nullptr,
                       [this](const platform::Notification &notice) { unitsChanged(notice); });
    center.addObserver(this, QStringLiteral("hfquilo.domainChange"), nullptr,
                       [this](const platform::Notification &notice) { domainChanged(&notice); });
    for (const QString &closing : {QStringLiteral("lmb.docClosing"), QStringLiteral("hfquilo.willClose")})
        center.addObserver(this, closing, nullptr, [this](const platform::Notification &notice) { shutDown(notice); });
    // Once the view is in place; a panel destroyed first is not called.
    QTimer::singleShot(0, this, [this] { selectionChanged(nullptr); });
}

void NBFormatBaseVC::selectionChanged(const platform::Notification *)
{
    BW_ASSERT_FAILED("You must override this method");
}

NBNotebook *NBFormatBaseVC::notebook() const
{
    return m_page ? dynamic_cast<NBNotebook *>(m_page->notebook()) : nullptr;
}

bool NBFormatBaseVC::isForeignNotice(const platform::Notification *notice) const
{
    if (!notice)
        return false;
    NBNotebook *named = NotebookOfNotice(notice->userInfo);
    return named && named != notebook();
}

std::optional<QVariantMap> NBFormatBaseVC::propertiesForNotice(PropertyFetch fetch,
                                                               const platform::Notification *notice) const
{
    // fetch names the cache method to call. An empty result stands both for no properties and for
    // another notebook's notice; the caller can't tell them apart.
    std::optional<QVariantMap> properties = (NBPropertyCache::sharedInstance().*fetch)(m_document, nullptr);
    if (!properties || isForeignNotice(notice))
        return std::nullopt;
    return properties;
}

// A notebook about to close names itself as the notice's object; other
// notices name theirs in the details.
void NBFormatBaseVC::shutDown(const platform::Notification &notice)
{
    NBNotebook *closingNotebook = notice.name == QLatin1String("hfquilo.willClose")
                                      ? static_cast<NBNotebook *>(notice.object)
                                      : NotebookOfNotice(notice.userInfo);
    // Objects are compared by address, so the document is cast to LBDocument, the same base
    // announceChange hands out.
    const bool documentCloses = m_document && notice.object == static_cast<LBDocument *>(m_document);
    const bool notebookCloses = closingNotebook && m_page && closingNotebook == notebook();
    if (!documentCloses && !notebookCloses)
        return;
    // domainChanged goes first, while overrides can still reach the page and document.
    domainChanged(nullptr);
    m_page.reset();
    m_document = nullptr;
}

void NBFormatBaseVC::alertLargeValue(const QString &detail)
{
    LumaretDoc *engine = m_document ? m_document->lumaretDoc() : nullptr;
    if (!engine)
        return;
    DocumentTotalHeight(engine, CurrentPane(engine));
    if (LumaretHost *host = CurrentLumaretHost())
        host->DocumentHeightChanged(engine);
    BWAlert::sharedInstance().giveAlertMessage(QStringLiteral("Value too large."), detail);
}

void NBFormatBaseVC::announceChange(const QString &noticeName)
{
    // Cached properties are dropped before the notice, so that panels answering it read the new
    // values.
    NBPropertyCache::sharedInstance().releaseProperties();
    NotifyNotebookChange(notebook(), static_cast<LBDocument *>(m_document), noticeName, false);
    saveUntypedText();
}

// A note's text is stored when its typing ends (or at the next save of the
// note being typed). A panel usually changes it after the typing ended, the
// click on the panel having taken the focus: nothing would store that change.
void NBFormatBaseVC::saveUntypedText()
{
    NBTextNote *note = m_document ? m_document->note() : nullptr;
    if (!note)
        return;
    const NBPageView *shown = NBPageView::pageViewForElement(note);
    if (!shown || shown->typingNote().get() != note)
        note->ensureChangesAreSaved();
}

void NBFormatBaseVC::actOnEdit(QLineEdit *field, std::function<void()> action)
{
    // setText doesn't send textEdited, while editingFinished also comes when a field merely loses
    // focus; the flag lets the action run only after real typing. It is shared by the panel's
    // fields.
    connect(field, &QLineEdit::textEdited, this, [this] { m_editingStarted = true; });
    connect(field, &QLineEdit::editingFinished, this, [this, action = std::move(action)] {
        if (!m_editingStarted)
            return;
        // Cleared first, so that an action that moves the focus doesn't run a second time.
        m_editingStarted = false;
        action();
    });
}

void NBFormatBaseVC::abandonEdit(QLineEdit *field)
{
    // clearFocus() makes a focused field send editingFinished, so the flag has to be down by then
    // or the abandoned text would be applied.
    m_editingStarted = false;
    field->clearFocus();
}

void NBFormatBaseVC::observeBlockColorChanges()
{
    platform::Center().addObserver(this, QString::fromLatin1(kBlockColorChangeNotification), nullptr,
                                   [this](const platform::Notification &notice) {
                                       m_blockColorChanges = notice.userInfo.value(QStringLiteral("block")).toBool();
                                   });
}

void ShowMeasurePair(QLineEdit *field, QWidget *pair, measure value)
{
    setMeasureValue(field, value);
    if (!pair)
        return;
    // No measure shows as 0 in the pair; a value of 3 * kEmuPerPoint shows as 3.0. The user
    // property lets the pair be any widget that declares one, such as a spin box.
    const double points = value == kNoMeasure ? 0.0 : double(value) / kEmuPerPoint;
    pair->metaObject()->userProperty().write(pair, points);
}

void RedrawMeasureField(QLineEdit *field)
{
    const measure value = measureValue(field);
    if (value == kNoMeasure)
        return;
    // The detour by one inch makes the second call a real change, and the field ends with its old
    // value.
    setMeasureValue(field, value + kEmuPerInch);
    setMeasureValue(field, value);
}

void ShowSharedFontPanel(const std::optional<QFont> &font, QObject *receiver,
                         std::function<void(const QFont &)> chosen)
{
    QFontDialog *panel = SharedFontPanel();
    // The panel is shared, so the previous receiver is cut off first. The font is then set with
    // signals blocked and before the new connection, so chosen is not called for the starting
    // font.
    QObject::disconnect(panel, &QFontDialog::currentFontChanged, nullptr, nullptr);
    {
        const QSignalBlocker quiet(panel);
        panel->setCurrentFont(font.value_or(QFontDatabase::systemFont(QFontDatabase::GeneralFont)));
    }
    QObject::connect(panel, &QFontDialog::currentFontChanged, receiver, std::move(chosen));
    panel->show();
    panel->raise();
    panel->activateWindow();
}

void ForgetSharedFontPanel(QObject *receiver)
{
    // Asking first avoids reaching for a panel when none exists.
    if (SharedFontPanelExists())
        QObject::disconnect(SharedFontPanel(), nullptr, receiver, nullptr);
}
