#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>
#include <optional>

class BWPreferences;
class QWidget;

// What the tab manager asks of the application: its delegate's answers and
// those of the window controllers whose windows take part in tabbing.
class BWWindowTabClient
{
public:
    virtual ~BWWindowTabClient() = default;
    // The file path of the window's controller when the controller is of the
    // class whose windows take part (empty for one without a file); none for
    // any other window.
    virtual std::optional<QString> controllerFilePath(const QWidget *window) const = 0;
    // The open window of the file; null for none.
    virtual QWidget *windowForFile(const QString &path) const = 0;
    // Whether the application is still launching.
    virtual bool launching() const = 0;
    // Gives a window of the class the automatic tabbing mode again.
    virtual void allowTabbing(QWidget *window) = 0;
};

// Decides whether a new notebook window joins a tab group, remembers at quit
// which files were tabbed together (order, frame, front tab) under
// "hf.bw.windowTabs", and at the next launch puts the reopened windows back
// into their groups. The groups themselves are BWWindowTabGroup's.
//
// A saved group is a dictionary: "tab" (the windows' tabbing identifier),
// "group" (tells two groups of one identifier apart while saving; dropped on
// loading), "paths" (the files in tab order), "frame" (the front window's
// content rectangle as text) and "active" (the front window's file).
//
// One per process, main thread only.
class BWWindowTabManager
{
public:
    enum TabOverride : int32_t {
        // Follow the desktop's setting; there is none here, so as FollowRequest.
        FollowDesktop = 0,
        // Tab only when asked, with Alt held.
        FollowRequest = 1,
        // Tab automatically; Alt held opens a window on its own.
        AlwaysTab = 2
    };

    static BWWindowTabManager &sharedInstance();

    // The application, which tells the windows of its controller class.
    BWWindowTabClient *client() const { return m_client; }
    void setClient(BWWindowTabClient *client) { m_client = client; }
    int32_t tabOverride() const { return m_tabOverride; }
    void setTabOverride(int32_t tabOverride) { m_tabOverride = tabOverride; }
    // The saved groups; none before loading or preparing to save.
    const std::optional<QVariantList> &windowTabDicts() const { return m_windowTabDicts; }

    // Launch: the saved groups, without their "tab" and "group".
    void loadWindowTabDicts(const BWPreferences &store);
    // The saved group listing the file, with its "tab" in the out value;
    // otherwise none, and the out value is the identifier of the frontmost
    // window when a new window should join it.
    std::optional<QVariantMap> tabDictForFile(const QString &path, std::optional<QString> &tabIdentifier) const;
    // The identifier given joins the window to the group of that identifier
    // when it shows; none keeps it alone for its first second.
    void setTabIdentifier(const std::optional<QString> &tabIdentifier, QWidget *window);
    // Puts the window of the file into its saved group (found by
    // tabDictForFile, which the group dictionary must come from) beside its
    // nearest open neighbour, and gives it the group's frame.
    void assignWindow(QWidget *window, const QVariantMap &group, const std::optional<QString> &tabIdentifier,
                      const QString &path);
    // After the launch reopened its windows: each group's front tab comes
    // forward a moment later, and the saved groups are forgotten.
    void restoreFrontmostTabbedWindows();

    // Quit: prepareToSaveState, registerWindowTab for every window, saveStateToPrefs.
    void prepareToSaveState();
    void registerWindowTab(QWidget *window, const QString &path);
    void saveStateToPrefs(BWPreferences &store);

    // The identifier of the frontmost window of the controller class, with
    // whether a new window should join it; none when there is no such window.
    std::optional<QString> mainWindowTabIdentifier(bool &shouldJoin) const;
    // Whether windows may be grouped: only with the Always override here.
    bool canTabWindows() const;
    // Whether a new window should join the frontmost window's group.
    bool shouldTabWithWindow() const;

    static inline const QString kPreferencesKey = QStringLiteral("hf.bw.windowTabs");

private:
    BWWindowTabManager() = default;
    bool alternateHeld() const;

    BWWindowTabClient *m_client = nullptr;
    std::optional<QVariantList> m_windowTabDicts;
    int32_t m_tabOverride = FollowDesktop;
};
