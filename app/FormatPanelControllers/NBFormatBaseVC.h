#pragma once

#include "BWViewController.h"
#include "FormatPanelControllers/NBPropertyCache.h"
#include "bwMeasure.h"

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class LBDocument;
class NBLumaretDocument;
class NBNotebook;
class NBPage;
class NBWindowController;
class QLineEdit;
class QWidget;
struct Pane;

namespace platform {
struct Notification;
}

// The base of the inspector's format panels. The format pane makes a panel
// for its page and text document (none when the selection is not in text),
// gives it the window's controller and then asks for its view, which wakes
// the panel: it observes the notices every panel follows and fills its
// controls once the view is in place.
//
// A panel refreshes on every selection notice of its own notebook (a nil
// notice first), keeps its controls when there is no document or nothing of
// its kind is selected, and after changing the document empties the
// property cache and announces the change. When its document or notebook
// closes it lets both go and keeps its controls until the pane rebuilds the
// panels.
//
// Main thread only.
class NBFormatBaseVC : public BWViewController
{
    Q_OBJECT

public:
    // The nib name names the panel; the format pane makes a plain panel of
    // this class for a name it does not know.
    NBFormatBaseVC(const QString &nibName, std::shared_ptr<NBPage> page, NBLumaretDocument *document);
    ~NBFormatBaseVC() override;

    const QString &nibName() const { return m_nibName; }
    NBLumaretDocument *document() const { return m_document; }
    const std::shared_ptr<NBPage> &page() const { return m_page; }
    NBWindowController *windowController() const { return m_windowController; }
    // Given by the property view before it asks for the view; anything but
    // a notebook window's controller is none.
    void setWindowController(QObject *controller) override;

    // The panel's view, made and woken on first use; the panel deletes it
    // unless a container took it as its child.
    QWidget *view() override;

    // Refreshes every control from the selection; the notice is none for the
    // first refresh after waking.
    virtual void selectionChanged(const platform::Notification *notice);
    // The domain tab changed or the inspector left its window (none: the
    // panel is shutting down).
    virtual void domainChanged(const platform::Notification *) {}
    // The user's distance unit changed: measure fields show their values anew.
    virtual void unitsChanged(const platform::Notification &) {}
    // Lets page and document go when the notice closes either.
    void shutDown(const platform::Notification &notice);
    // A value left no room for text: the text is laid out anew and the user
    // is told "Value too large." with the detail.
    void alertLargeValue(const QString &detail);

protected:
    // Makes the panel's controls; the base's view is empty.
    virtual QWidget *loadView();
    // After the view is made; subclasses observe more after calling the base.
    virtual void awakeFromNib();

    // The notebook the panel's page belongs to.
    NBNotebook *notebook() const;
    // Whether the notice names a notebook other than the page's.
    bool isForeignNotice(const platform::Notification *notice) const;
    // The reading of a text panel's refresh: the selection's dictionary of
    // one kind from the property cache; none when there is none or the
    // notice is another notebook's (the controls then keep their state).
    using PropertyFetch = std::optional<QVariantMap> (NBPropertyCache::*)(LBDocument *, Pane *);
    std::optional<QVariantMap> propertiesForNotice(PropertyFetch fetch, const platform::Notification *notice) const;
    // The writing of a text panel's action, after the document changed:
    // empties the cache and posts the notice at once for the page's notebook,
    // with the document as object.
    void announceChange(const QString &noticeName);
    // Runs the action when editing of the field ends, only when the user
    // typed in it since it began: leaving a field untouched changes nothing.
    void actOnEdit(QLineEdit *field, std::function<void()> action);
    // Drops the edit under way in the field: its focus goes without the
    // field's action.
    void abandonEdit(QLineEdit *field);
    // Whether a colour well's action is to apply nothing: set while the
    // property cache pushes a colour into the colour panel (for panels that
    // observeBlockColorChanges), cleared by the next selection notice.
    bool colorChangesBlocked() const { return m_blockColorChanges; }
    void observeBlockColorChanges();

private:
    // Stores the text of the document's note at once unless it is being
    // typed, whose text is stored when the typing ends.
    void saveUntypedText();

    QString m_nibName;
    std::shared_ptr<NBPage> m_page;
    NBLumaretDocument *m_document;
    NBWindowController *m_windowController = nullptr;
    QPointer<QWidget> m_view;
    bool m_editingStarted = false;
    bool m_blockColorChanges = false;
};

// Shows the measure in a field and its pair (a slider in points); the mixed
// value shows "-" and puts the slider at 0.
void ShowMeasurePair(QLineEdit *field, QWidget *pair, measure value);

// Brings up the shared font panel on the font (over several fonts, the
// system font); its choices go to the receiver's handler alone from now on.
void ShowSharedFontPanel(const std::optional<QFont> &font, QObject *receiver,
                         std::function<void(const QFont &)> chosen);
// The shared font panel stops reporting to the receiver, which goes.
void ForgetSharedFontPanel(QObject *receiver);

// Shows the field's measure again in the current unit: the value changes and
// changes back, so the formatter writes it anew.
void RedrawMeasureField(QLineEdit *field);
