/*
 * Turns the program's arguments into a request for the caller to act on, without printing, opening
 * or ending anything itself. Options are parsed first, then help and version are answered, and
 * only then are the files and links checked. One unsuitable item refuses the whole line.
 */
#include "OtherSources/commandLine.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace {

bool IsLink(const QString &argument)
{
    return argument.startsWith(QLatin1String("hfquilo:"), Qt::CaseInsensitive);
}

// Whether the argument names a place elsewhere than this computer: a URL
// such as "sftp://host/x" (a scheme, then "//"), or a "file:" URL of another
// host. Any other text is a file name, colons and all.
bool IsElsewhere(const QString &argument)
{
    static const QRegularExpression withAuthority(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    if (IsLink(argument))
        return false;
    if (argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QString host = QUrl(argument).host();
        return !host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0;
    }
    return withAuthority.match(argument).hasMatch();
}

} // namespace

CommandLine ReadCommandLine(const QStringList &arguments, const QString &version)
{
    // The name without its folder, for messages: "/usr/bin/quilo" gives "quilo". An empty argument
    // list falls back to the same name.
    const QString program = QFileInfo(arguments.value(0, QStringLiteral("quilo"))).fileName();
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Wenlow Quilo keeps notes in notebooks.\n"
                                                    "Notebook files are opened, other files become notes and "
                                                    "\"hfquilo:\" links\nare followed; while Quilo runs, a second "
                                                    "start hands them to it and ends."));
    parser.addPositionalArgument(QStringLiteral("files"),
                                 QStringLiteral("Files of this computer (paths or \"file:\" URLs) and \"hfquilo:\" "
                                                "links."),
                                 QStringLiteral("[file or link...]"));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and end."));
    const QCommandLineOption versionOption({QStringLiteral("v"), QStringLiteral("version")},
                                           QStringLiteral("Show the version and end."));
    const QCommandLineOption printOption(QStringLiteral("print"),
                                         QStringLiteral("Print the notebook files given, whole, and close those "
                                                        "opened only for printing."));
    parser.addOption(help);
    parser.addOption(versionOption);
    parser.addOption(printOption);

    // Both values go into one arg() call, so a "%1" inside the reason, from a file name for
    // instance, isn't taken for a placeholder as it would be with chained calls.
    const auto refuse = [&program](const QString &why) {
        return CommandLine{CommandLine::Request::Refused, {},
                           QStringLiteral("%1: %2\nTry \"%1 --help\" for how to start it.\n").arg(program, why)};
    };
    // parse() only reports an error, where process() would print it and end the program. An
    // unknown option is refused here even next to --help.
    if (!parser.parse(arguments))
        return refuse(parser.errorText());
    // Help wins over version when both are given, and neither looks at the files named beside it.
    if (parser.isSet(help))
        return {CommandLine::Request::Help, {}, parser.helpText()};
    if (parser.isSet(versionOption))
        return {CommandLine::Request::Version, {}, QStringLiteral("Wenlow Quilo %1\n").arg(version)};
    const QStringList items = parser.positionalArguments();
    // All items are checked before any is returned, and the first bad one is named in the message.
    for (const QString &item : items)
        if (IsElsewhere(item))
            return refuse(QStringLiteral("can't open \"%1\": only files of this computer and \"hfquilo:\" links can "
                                         "be opened.")
                              .arg(item));
    // No items is a valid result: a plain start gives Run with an empty list.
    return {parser.isSet(printOption) ? CommandLine::Request::Print : CommandLine::Request::Run, items, QString()};
}
