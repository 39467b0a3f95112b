/*
 * Checks how ReadCommandLine turns a list of arguments into a request, its items and its text. One
 * table drives most of it: each case gives the arguments and the request and items expected, and a
 * shared loop compares them. The checks after the loop look at the wording of the usage, the
 * version and the refusals.
 */
#include "OtherSources/commandLine.h"

#include <gtest/gtest.h>

// The program's command line: what runs, what is answered, what is refused
// whole.

namespace commandLineTests {

using Request = CommandLine::Request;

// The items are compared for every case, so a refusal is also shown to hand nothing over: "a.txt"
// before a remote URL still expects an empty list.
struct Case {
    const char *name;
    QStringList arguments;  // after the program's name
    Request request;
    QStringList items;      // of a Run or Print
};

TEST(CommandLine, RunsWithFilesAndLinksAnswersHelpAndVersionAndRefusesTheRestWhole)
{
    const QString remote = QStringLiteral("sftp://host/x");
    // The near misses matter most here: a file URL naming localhost runs while one naming
    // otherhost is refused, and "notes:2024.txt" is a file although it starts like a URL. Items
    // come back as they were typed, with the %20 still in place.
    const Case cases[] = {
        {"nothing", {}, Request::Run, {}},
        {"files and links as given",
         {QStringLiteral("Notes.HFquilo3"), QStringLiteral("HFQUILO://X=Work"), QStringLiteral("file:///tmp/a%20b.txt"),
          QStringLiteral("file://localhost/tmp/c.txt"), QStringLiteral("notes:2024.txt")},
         Request::Run,
         {QStringLiteral("Notes.HFquilo3"), QStringLiteral("HFQUILO://X=Work"), QStringLiteral("file:///tmp/a%20b.txt"),
          QStringLiteral("file://localhost/tmp/c.txt"), QStringLiteral("notes:2024.txt")}},
        {"a file named like an option after --", {QStringLiteral("--"), QStringLiteral("-v")}, Request::Run,
         {QStringLiteral("-v")}},
        {"--help", {QStringLiteral("--help"), QStringLiteral("a.txt")}, Request::Help, {}},
        {"-h", {QStringLiteral("-h")}, Request::Help, {}},
        {"--version", {QStringLiteral("--version")}, Request::Version, {}},
        {"-v", {QStringLiteral("-v")}, Request::Version, {}},
        {"a remote URL", {remote}, Request::Refused, {}},
        {"a web address", {QStringLiteral("https://example.org/n.HFquilo3")}, Request::Refused, {}},
        {"a file of another host", {QStringLiteral("file://otherhost/tmp/x.txt")}, Request::Refused, {}},
        {"a file, then a remote URL", {QStringLiteral("a.txt"), remote}, Request::Refused, {}},
        {"an unknown option", {QStringLiteral("--frobnicate"), QStringLiteral("a.txt")}, Request::Refused, {}},
        {"an unknown short option", {QStringLiteral("-x")}, Request::Refused, {}},
        {"files to print", {QStringLiteral("--print"), QStringLiteral("N.HFquilo3"), QStringLiteral("a.txt")},
         Request::Print, {QStringLiteral("N.HFquilo3"), QStringLiteral("a.txt")}},
        {"printing a remote file", {QStringLiteral("--print"), remote}, Request::Refused, {}},
    };
    for (const Case &test : cases) {
        // The loop's checks share their lines, so the trace is what tells which case failed.
        SCOPED_TRACE(test.name);
        const CommandLine line = ReadCommandLine(QStringList{QStringLiteral("/usr/bin/quilo")} + test.arguments,
                                                 QStringLiteral("1.2"));
        EXPECT_EQ(line.request, test.request);
        EXPECT_EQ(line.items, test.items);
        // Run and Print have nothing to say; the other requests carry a text that ends its last
        // line.
        EXPECT_TRUE(test.request == Request::Run || test.request == Request::Print ? line.text.isEmpty()
                                                                                 : line.text.endsWith(u'\n'));
    }

    // The usage names the program as it was started (here the tests).
    const QString help =
        ReadCommandLine({QStringLiteral("/usr/bin/quilo"), QStringLiteral("--help")}, QString()).text;
    EXPECT_TRUE(help.startsWith(QStringLiteral("Usage: ")) &&
                help.contains(QStringLiteral(" [options] [file or link...]\n")))
        << help.toStdString();
    for (const char *option : {"-h, --help", "-v, --version", "--print"})
        EXPECT_TRUE(help.contains(QLatin1String(option))) << option;
    EXPECT_EQ(ReadCommandLine({QStringLiteral("quilo"), QStringLiteral("-v")}, QStringLiteral("1.2")).text,
              QStringLiteral("Wenlow Quilo 1.2\n"));
    // A refusal names what is refused and where the usage is told.
    const CommandLine refused = ReadCommandLine({QStringLiteral("/usr/bin/quilo"), remote}, QString());
    // Started as /usr/bin/quilo, the program calls itself "quilo": the folder is dropped.
    EXPECT_TRUE(refused.text.startsWith(QStringLiteral("quilo: ")));
    EXPECT_TRUE(refused.text.contains(remote));
    EXPECT_TRUE(refused.text.contains(QStringLiteral("quilo --help")));
    // Looked for without its dashes, so the check doesn't depend on how the message writes them.
    EXPECT_TRUE(ReadCommandLine({QStringLiteral("quilo"), QStringLiteral("--frobnicate")}, QString())
                    .text.contains(QStringLiteral("frobnicate")));
}

} // namespace commandLineTests
