#include "BWPreferences.h"
#include "Model/NBSection.h"
#include "ProgramUnderXFixture.h"
#include "TestFiles.h"

#include <QAbstractNativeEventFilter>
#include <QFile>
#include <QHash>

#include <xcb/xcb.h>

#include <cstdlib>

// The program among the desktop's other windows on an X server: its windows
// carry the launcher's class and the program's icon, a second start brings
// the first's window forward on the strength of its launcher's token, and
// the program ends when its last window closes.

namespace NBAppControllerDesktopUnderXTests {

// The startup notification messages sent to the root window while it lives,
// each put together from its pieces.
class StartupMessages : public QAbstractNativeEventFilter
{
public:
    StartupMessages() : m_connection(qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection())
    {
        m_begin = atom("_NET_STARTUP_INFO_BEGIN");
        m_more = atom("_NET_STARTUP_INFO");
        // Adds property changes, with which the messages are sent, to what
        // Qt asks to hear of the root window.
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        xcb_get_window_attributes_reply_t *attributes =
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, root), nullptr);
        const uint32_t mask = (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_PROPERTY_CHANGE;
        std::free(attributes);
        xcb_change_window_attributes(m_connection, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
        qApp->installNativeEventFilter(this);
    }
    ~StartupMessages() override { qApp->removeNativeEventFilter(this); }
    StartupMessages(const StartupMessages &) = delete;
    StartupMessages &operator=(const StartupMessages &) = delete;

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        const auto *event = static_cast<const xcb_client_message_event_t *>(message);
        if (type != "xcb_generic_event_t" || (event->response_type & 0x7f) != XCB_CLIENT_MESSAGE ||
            (event->type != m_begin && event->type != m_more))
            return false;
        QByteArray &text = m_pieces[event->window];
        if (event->type == m_begin)
            text.clear();
        const QByteArray piece(reinterpret_cast<const char *>(event->data.data8), 20);
        const qsizetype end = piece.indexOf('\0');
        text += piece.left(end < 0 ? piece.size() : end);
        if (end >= 0)
            messages.append(QString::fromUtf8(m_pieces.take(event->window)));
        return false;
    }

    QStringList messages;

private:
    xcb_atom_t atom(const char *name) const
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(qstrlen(name)), name), nullptr);
        const xcb_atom_t found = reply ? reply->atom : XCB_ATOM_NONE;
        std::free(reply);
        return found;
    }

    xcb_connection_t *m_connection;
    xcb_atom_t m_begin = XCB_ATOM_NONE;
    xcb_atom_t m_more = XCB_ATOM_NONE;
    QHash<uint32_t, QByteArray> m_pieces;
};

class DesktopUnderXTest : public ProgramUnderXTest
{
protected:
    DesktopUnderXTest() : ProgramUnderXTest("QuiloDesktopUnderXvfb") {}

    void SetUp() override
    {
        ProgramUnderXTest::SetUp();
        if (IsSkipped())
            return;
        for (const char *tool : {"xprop", "xwininfo"}) {
            tools[tool] = QStandardPaths::findExecutable(QLatin1String(tool));
            ASSERT_FALSE(tools[tool].isEmpty()) << tool << " comes with scripts/install-deps.sh (x11-utils)";
        }
    }

    QString run(const char *tool, const QStringList &arguments) const
    {
        const std::optional<QByteArray> output = RunTool(tools.value(tool), arguments);
        return output ? QString::fromUtf8(*output).trimmed() : QString();
    }

    // The value of the key in the launcher, as the project installs it.
    static QString desktopEntry(const QString &key)
    {
        QFile file(QStringLiteral(QUILO_DESKTOP_FILE));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return QString();
        for (const QByteArray &line : file.readAll().split('\n'))
            if (line.startsWith(key.toUtf8() + '='))
                return QString::fromUtf8(line.mid(key.size() + 1));
        return QString();
    }

    // Whether the first window lies above the second (xwininfo lists the
    // root's children from the top).
    bool above(const QString &upper, const QString &lower) const
    {
        const QString children = run("xwininfo", {QStringLiteral("-root"), QStringLiteral("-children")});
        const auto at = [&children](const QString &window) {
            return children.indexOf(QStringLiteral("0x%1 ").arg(window.toULongLong(), 0, 16));
        };
        return at(upper) >= 0 && at(lower) >= 0 && at(upper) < at(lower);
    }

    QHash<QString, QString> tools;
};

// The windows carry the class the launcher names, so that the desktop shows
// them as the launcher's, and the program's icon in the sizes it is made in.
TEST_F(DesktopUnderXTest, TheWindowsCarryTheLaunchersClassAndTheIcon)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(waitForWindows(QStringLiteral("^Scratchpad"), 1));
    const QString window = windows(QStringLiteral("^Scratchpad")).front();
    const QString wmClass = desktopEntry(QStringLiteral("StartupWMClass"));
    ASSERT_FALSE(wmClass.isEmpty());
    EXPECT_EQ(run("xprop", {QStringLiteral("-id"), window, QStringLiteral("WM_CLASS")}),
              QStringLiteral("WM_CLASS(STRING) = \"quilo\", \"%1\"").arg(wmClass));
    const QString icon = run("xprop", {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_ICON")});
    for (const int size : {16, 32, 48, 64, 128})
        EXPECT_TRUE(icon.contains(QStringLiteral("Icon (%1 x %1)").arg(size))) << "no icon of " << size;
    ASSERT_TRUE(terminate());
}

// A second start from the desktop hands its launcher's token over and ends;
// the first ends that launch and brings its window forward over the window
// of another program the user was in.
TEST_F(DesktopUnderXTest, ASecondStartBringsTheFirstForwardAndEnds)
{
    StartupMessages startup;
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(waitForWindows(QStringLiteral("^Scratchpad"), 1));

    QProcess other;
    other.start(QStringLiteral(QUILO_DROP_RECEIVER), {});
    ASSERT_TRUE(other.waitForStarted(kWaitMilliseconds));
    QString otherWindow;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            otherWindow = xdoQuietly({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                      QStringLiteral("--pid"), QString::number(other.processId())})
                              .value_or(QString());
            return !otherWindow.isEmpty();
        },
        kWaitMilliseconds));
    otherWindow = otherWindow.section(u'\n', 0, 0);
    focus(otherWindow);
    ASSERT_EQ(xdo({QStringLiteral("getwindowfocus")}), otherWindow);

    QProcessEnvironment launcher;
    launcher.insert(QStringLiteral("DESKTOP_STARTUP_ID"), QStringLiteral("quilo-test-launch-1"));
    const std::unique_ptr<QProcess> second = startAnother({}, launcher);
    ASSERT_TRUE(second->waitForFinished(kWaitMilliseconds));
    EXPECT_EQ(second->exitCode(), 0);

    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return startup.messages.contains(QStringLiteral("remove: ID=quilo-test-launch-1")); },
        kWaitMilliseconds))
        << "the launch was not ended: " << startup.messages.join(u'|').toStdString();
    QString focused;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            focused = xdo({QStringLiteral("getwindowfocus")});
            return windows(QStringLiteral(".")).contains(focused);
        },
        kWaitMilliseconds))
        << "the focus stayed with another program";
    EXPECT_TRUE(above(focused, otherWindow));
    other.kill();
    other.waitForFinished();
    ASSERT_TRUE(terminate());
}

// Closing the windows one by one: the program runs on while one is left and
// ends with the last, having quit as the quit command quits; the page a file
// made in the scratchpad is in the scratchpad's file.
TEST_F(DesktopUnderXTest, ClosingTheLastWindowEndsTheProgramWithEverythingSaved)
{
    const QString file = folders.home.filePath(QStringLiteral("Kept at the end.txt"));
    ASSERT_TRUE(WriteTestFile(file, "Written before the last window closed\n"));
    ASSERT_NO_FATAL_FAILURE(start({file}));
    ASSERT_FALSE(waitForWindow(QStringLiteral("^Scratchpad — Kept at the end")).isEmpty());
    QStringList open;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (open = windows(QStringLiteral("."))).size() >= 2; }, kWaitMilliseconds))
        << "a first start shows the scratchpad and the help notebook";
    for (qsizetype closed = 0; closed < open.size(); ++closed) {
        EXPECT_EQ(program->state(), QProcess::Running) << "ended with a window left";
        focus(open[closed]);
        key(QStringLiteral("ctrl+w"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !windows(QStringLiteral(".")).contains(open[closed]); },
                                    kWaitMilliseconds));
    }
    ASSERT_TRUE(ended()) << "with its last window";
    BWPreferences written;
    EXPECT_EQ(written.integerForKey(QStringLiteral("hfquilo.lastRunVersion")), 4) << "the ending wrote nothing";

    TextEngine engine;
    ASSERT_TRUE(engine.started);
    const std::shared_ptr<NBNotebook> scratchpad =
        manager.openNotebook(notebookPath(QStringLiteral("Scratchpad3")), kNotebookTypeScratchpad, false);
    ASSERT_TRUE(scratchpad) << log.records().join(u'\n').toStdString();
    QStringList texts;
    for (const std::shared_ptr<NBElement> &child : scratchpad->children())
        if (const auto section = std::dynamic_pointer_cast<NBSection>(child))
            for (const std::shared_ptr<NBPage> &page : section->pages())
                if (page->name() == QStringLiteral("Kept at the end"))
                    texts = TextsOn(*page);
    EXPECT_EQ(texts, QStringList{QStringLiteral("Written before the last window closed")}) << "the page was not saved";
    manager.closeNotebook(scratchpad.get(), false);
}

} // namespace NBAppControllerDesktopUnderXTests
