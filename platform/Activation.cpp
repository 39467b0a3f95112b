#include "Activation.h"

#include <QEvent>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

namespace platform {

namespace {

// The X server's time of the user's action that started the launch, taken
// from a handed-over token; spent by the next window brought forward.
std::optional<uint32_t> g_launchTime;

xcb_connection_t *X11Connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t Atom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

xcb_window_t FirstRoot(xcb_connection_t *connection)
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

// A startup notification message as the freedesktop rules send it: the text
// and its terminating zero in pieces of 20 bytes, the first piece of the type
// _NET_STARTUP_INFO_BEGIN, the others _NET_STARTUP_INFO, to the root window
// from a window of the sender's.
void SendStartupMessage(xcb_connection_t *connection, const QByteArray &text)
{
    const xcb_window_t root = FirstRoot(connection);
    const xcb_window_t sender = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, sender, root, -100, -100, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t begin = Atom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = Atom(connection, "_NET_STARTUP_INFO");
    const QByteArray message = text + '\0';
    for (qsizetype at = 0; at < message.size(); at += 20) {
        xcb_client_message_event_t event = {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = sender;
        event.type = at == 0 ? begin : more;
        std::memcpy(event.data.data8, message.constData() + at, size_t(std::min<qsizetype>(20, message.size() - at)));
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE, reinterpret_cast<const char *>(&event));
    }
    xcb_destroy_window(connection, sender);
    xcb_flush(connection);
}

// A value of a startup message, quoted when it holds a blank, a quote or a
// backslash.
QByteArray StartupValue(const QByteArray &value)
{
    if (!value.contains(' ') && !value.contains('"') && !value.contains('\\'))
        return value;
    QByteArray quoted = value;
    quoted.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + quoted + '"';
}

xcb_window_t RootOf(xcb_connection_t *connection, xcb_window_t window)
{
    xcb_get_geometry_reply_t *geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    const xcb_window_t root = geometry ? geometry->root : FirstRoot(connection);
    std::free(geometry);
    return root;
}

// Whether a window manager runs that takes activation requests.
bool ManagerActivates(xcb_connection_t *connection, xcb_window_t root)
{
    const xcb_atom_t supported = Atom(connection, "_NET_SUPPORTED");
    const xcb_atom_t active = Atom(connection, "_NET_ACTIVE_WINDOW");
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr);
    bool found = false;
    if (reply && reply->format == 32) {
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        const auto *end = atoms + xcb_get_property_value_length(reply) / 4;
        found = std::find(atoms, end, active) != end;
    }
    std::free(reply);
    return found;
}

// Activates the shown window for the user's action at the time given: asks
// the window manager, as a program does for its own window, or without one
// gives the window the focus itself.
void Activate(xcb_connection_t *connection, xcb_window_t window, uint32_t time)
{
    const xcb_window_t root = RootOf(connection, window);
    if (!ManagerActivates(connection, root)) {
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, window, time);
        xcb_flush(connection);
        return;
    }
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = Atom(connection, "_NET_ACTIVE_WINDOW");
    event.data.data32[0] = 1;  // the request comes from an application
    event.data.data32[1] = time;
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(connection);
}

// Activates the window with the launch's time once it shows on the screen:
// a window not yet mapped can't take the focus.
class ActivateWhenExposed : public QObject
{
public:
    ActivateWhenExposed(QWindow &window, uint32_t time) : QObject(&window), m_time(time)
    {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = static_cast<QWindow *>(watched);
        if (event->type() == QEvent::Expose && window->isExposed()) {
            if (xcb_connection_t *connection = X11Connection())
                Activate(connection, xcb_window_t(window->winId()), m_time);
            deleteLater();
        }
        return false;
    }

private:
    uint32_t m_time;
};

} // namespace

QString ActivationTokenFromEnvironment()
{
    const QString wayland = qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
    return wayland.isEmpty() ? qEnvironmentVariable("DESKTOP_STARTUP_ID") : wayland;
}

void TakeActivationToken(const QString &token)
{
    if (token.isEmpty())
        return;
    if (xcb_connection_t *connection = X11Connection()) {
        SendStartupMessage(connection, "remove: ID=" + StartupValue(token.toUtf8()));
        // A launcher's identifier ends with the time of the user's action;
        // without it the action is taken to be now.
        static const QRegularExpression time(QStringLiteral("_TIME([0-9]+)$"));
        const QRegularExpressionMatch match = time.match(token);
        g_launchTime = match.hasMatch() ? match.captured(1).toUInt() : uint32_t(XCB_CURRENT_TIME);
    } else if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        // The Wayland plug-in spends the token of this variable on the next
        // window that asks to be activated.
        qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
    }
}

void BringWindowForward(QWindow &window)
{
    window.raise();
    window.requestActivate();
    if (!g_launchTime || !X11Connection())
        return;
    // Qt asks with the time of the last event it saw, which predates the
    // user's new action: a window manager that keeps windows from stealing
    // the focus grants the request made with the launch's time.
    const uint32_t time = *std::exchange(g_launchTime, std::nullopt);
    if (window.isExposed())
        Activate(X11Connection(), xcb_window_t(window.winId()), time);
    else
        new ActivateWhenExposed(window, time);
}

} // namespace platform
