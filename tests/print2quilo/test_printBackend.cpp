#include "SkipReport.h"
#include "TestFiles.h"

#include "Controllers/NBAppController_Instance.h"
#include "handOver.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLocalServer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// The backend run the way the print system runs it, without the print
// system: its arguments, its environment, the document as a file or on the
// standard input, and the running program's listener as the other end.

namespace PrintBackendTests {

const QByteArray kPdf = "%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n";
const QString kPdfType = QStringLiteral("application/pdf");

struct BackendRun {
    int exitCode = -1;
    QByteArray output;
    QString errors;
};

class PrintBackendTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("runtime")));
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("work/a/b")));
        runtime = root.filePath(QStringLiteral("runtime"));
    }

    // The user's program, listening in the runtime folder as it does.
    void startProgram()
    {
        program = std::make_unique<NBInstanceGuard>(runtime);
        ASSERT_TRUE(program->claimOrHandOver({}, 1000));
        ASSERT_TRUE(program->listening());
        program->setReceiver([this](const NBInstanceGuard::HandOver &handOver) { received += handOver.arguments; });
    }

    // The backend with the job's arguments (the document as the last when
    // given), the environment the print system sets and the input; the
    // hand-overs that reached the program meanwhile are in received.
    BackendRun run(const QStringList &arguments, const QString &contentType, const QByteArray &input = {},
                   const QString &runtimeFolder = QString())
    {
        QProcess backend;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DEVICE_URI"), QStringLiteral("quilo:/"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder.isEmpty() ? runtime : runtimeFolder);
        if (contentType.isEmpty())
            environment.remove(QStringLiteral("CONTENT_TYPE"));
        else
            environment.insert(QStringLiteral("CONTENT_TYPE"), contentType);
        backend.setProcessEnvironment(environment);
        backend.setWorkingDirectory(root.filePath(QStringLiteral("work/a/b")));
        backend.start(QStringLiteral(QUILO_PRINT_BACKEND), arguments);
        BackendRun result;
        if (!backend.waitForStarted())
            return result;
        backend.write(input);
        backend.closeWriteChannel();
        if (!backend.waitForFinished(30'000) || backend.exitStatus() != QProcess::NormalExit)
            return result;
        // The program takes what was handed over on its main thread.
        for (int pass = 0; pass < 5; ++pass)
            QCoreApplication::processEvents();
        result.exitCode = backend.exitCode();
        result.output = backend.readAllStandardOutput();
        result.errors = QString::fromUtf8(backend.readAllStandardError());
        return result;
    }
    static QString currentUser() { return QString::fromLocal8Bit(getpwuid(geteuid())->pw_name); }
    QStringList job(const QString &id, const QString &title) const
    {
        return {id, currentUser(), title, QStringLiteral("1"), QStringLiteral("media=A4")};
    }
    // Every file below the test's folder, by its path from there.
    QStringList allFiles() const
    {
        QStringList files;
        QDirIterator walk(root.path(), QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
        while (walk.hasNext())
            files.append(QDir(root.path()).relativeFilePath(walk.next()));
        files.sort();
        return files;
    }
    QString printedFolder() const { return runtime + QStringLiteral("/com.harrowfen.quilo/Printed"); }

    QTemporaryDir root;
    QString runtime;
    std::unique_ptr<NBInstanceGuard> program;
    QStringList received;
};

// Started without arguments, as the print system lists its devices.
TEST_F(PrintBackendTest, ListsItsDevice)
{
    const BackendRun listing = run({}, QString());
    EXPECT_EQ(listing.exitCode, 0);
    EXPECT_EQ(listing.output, QByteArray("direct quilo \"Unknown\" \"Print to Wenlow Quilo\"\n"));
}

// The message is the one a later start of the program sends, byte for byte.
TEST(PrintBackendHandOver, MessageIsWhatTheProgramReads)
{
    for (const QString &path : {QStringLiteral("/run/user/1000/com.harrowfen.quilo/Printed/Print job 7.pdf"),
                                QStringLiteral("/tmp/D\u00E9j\u00E0 vu \U0001F34F.pdf")}) {
        QByteArray expected;
        QDataStream stream(&expected, QIODevice::WriteOnly);
        stream << QStringList{QStringLiteral(""), path};
        const std::string message = HandOverMessage(path.toStdString());
        EXPECT_EQ(QByteArray::fromStdString(message), expected) << qPrintable(path);
    }
    EXPECT_TRUE(HandOverMessage("/tmp/\xC3(.pdf").empty());
}

// A PDF job, as a file and on the standard input, becomes a PDF file of the
// user's handed to the running program; a title that looks like a path
// makes no file of its own.
TEST_F(PrintBackendTest, PdfJobsAreHandedToTheRunningProgram)
{
    startProgram();
    const QString spool = root.filePath(QStringLiteral("d00042-001"));
    ASSERT_TRUE(WriteTestFile(spool, kPdf));
    const BackendRun fromFile = run(job(QStringLiteral("42"), QStringLiteral("../../x")) << spool, kPdfType);
    EXPECT_EQ(fromFile.exitCode, 0) << qPrintable(fromFile.errors);
    const BackendRun fromInput = run(job(QStringLiteral("42"), QStringLiteral("../../x")), kPdfType, kPdf);
    EXPECT_EQ(fromInput.exitCode, 0) << qPrintable(fromInput.errors);
    // Without a content type, the signature alone tells.
    const BackendRun untyped = run(job(QStringLiteral("43"), QStringLiteral("/tmp/x")), QString(), kPdf);
    EXPECT_EQ(untyped.exitCode, 0) << qPrintable(untyped.errors);

    const QStringList printed = {printedFolder() + QStringLiteral("/Print job 42.pdf"),
                                 printedFolder() + QStringLiteral("/Print job 42 2.pdf"),
                                 printedFolder() + QStringLiteral("/Print job 43.pdf")};
    EXPECT_EQ(received, printed);
    for (const QString &path : printed) {
        EXPECT_EQ(ReadTestFile(path), kPdf) << qPrintable(path);
        EXPECT_EQ(FilePermissions(path) & 0077u, 0u) << qPrintable(path);
    }
    EXPECT_EQ(allFiles(), QStringList({QStringLiteral("d00042-001"),
                                       QStringLiteral("runtime/com.harrowfen.quilo/Printed/Print job 42 2.pdf"),
                                       QStringLiteral("runtime/com.harrowfen.quilo/Printed/Print job 42.pdf"),
                                       QStringLiteral("runtime/com.harrowfen.quilo/Printed/Print job 43.pdf"),
                                       QStringLiteral("runtime/com.harrowfen.quilo/instance.lock"),
                                       QStringLiteral("runtime/com.harrowfen.quilo/instance.socket")}));
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/x.pdf")));
}

// Jobs that are not PDF documents, or not jobs at all, fail with the print
// system's failure code and a message in the job's log; nothing is handed
// over and no file is left.
TEST_F(PrintBackendTest, RefusedJobsHandNothingOver)
{
    startProgram();
    const struct {
        const char *why;
        QStringList arguments;
        QString contentType;
        QByteArray input;
        const char *message;
    } cases[] = {
        {"text job", job(QStringLiteral("7"), QStringLiteral("notes")), QStringLiteral("text/plain"), "hello\n",
         "not a PDF document"},
        {"text as PDF", job(QStringLiteral("7"), QStringLiteral("notes")), kPdfType, "hello\n", "not a PDF document"},
        {"text untyped", job(QStringLiteral("7"), QStringLiteral("notes")), QString(), "%PD", "not a PDF document"},
        {"job number", job(QStringLiteral("../7"), QStringLiteral("notes")), kPdfType, kPdf, "is not a number"},
        {"no user", {QStringLiteral("7"), QStringLiteral("no-such-user-137"), QStringLiteral("t"), QStringLiteral("1"),
                     QString()},
         kPdfType, kPdf, "there is no user"},
        {"missing file", job(QStringLiteral("7"), QStringLiteral("t")) << root.filePath(QStringLiteral("gone")),
         kPdfType, {}, "can't open the document"},
        {"arguments", {QStringLiteral("7"), QStringLiteral("root")}, kPdfType, kPdf, "Usage:"},
    };
    for (const auto &example : cases) {
        const BackendRun refused = run(example.arguments, example.contentType, example.input);
        EXPECT_EQ(refused.exitCode, 1) << example.why;
        EXPECT_TRUE(refused.errors.contains(QLatin1String(example.message))) << example.why << ": "
                                                                             << qPrintable(refused.errors);
    }
    EXPECT_TRUE(received.isEmpty());
    EXPECT_TRUE(QDir(printedFolder()).isEmpty()) << qPrintable(allFiles().join(u' '));
}

// With no program running for the user, the job fails and says why; the
// copy made for a program that does not answer is removed again.
TEST_F(PrintBackendTest, WithoutTheProgramTheJobFailsWithAClearMessage)
{
    const BackendRun never = run(job(QStringLiteral("9"), QStringLiteral("t")), kPdfType, kPdf);
    EXPECT_EQ(never.exitCode, 1);
    EXPECT_TRUE(never.errors.startsWith(QLatin1String("ERROR: "))) << qPrintable(never.errors);
    EXPECT_TRUE(never.errors.contains(QLatin1String("Wenlow Quilo is not running"))) << qPrintable(never.errors);

    // The program ran and ended: its folder is there, nobody listens.
    startProgram();
    program.reset();
    const BackendRun ended = run(job(QStringLiteral("9"), QStringLiteral("t")), kPdfType, kPdf);
    EXPECT_EQ(ended.exitCode, 1);
    EXPECT_TRUE(ended.errors.contains(QLatin1String("Wenlow Quilo is not running"))) << qPrintable(ended.errors);
    EXPECT_TRUE(QDir(printedFolder()).isEmpty());
}

// Run by the superuser for another user's job, the backend is that user
// before it touches anything of theirs: a folder or a program that is not
// theirs is not used.
TEST_F(PrintBackendTest, TakesOnTheJobUsersIdentity)
{
    if (geteuid() != 0)
        QUILO_SKIP_WITHOUT_PRIVILEGE() << "the backend takes on another user's identity only as the superuser";
    const struct passwd *nobody = getpwnam("nobody");
    ASSERT_TRUE(nobody);
    const QStringList nobodysJob = {QStringLiteral("5"), QStringLiteral("nobody"), QStringLiteral("t"),
                                    QStringLiteral("1"), QString()};
    // The superuser's running program is not nobody's.
    startProgram();
    const BackendRun notTheirs = run(nobodysJob, kPdfType, kPdf);
    EXPECT_EQ(notTheirs.exitCode, 1);
    EXPECT_TRUE(notTheirs.errors.contains(QLatin1String("not running for nobody"))) << qPrintable(notTheirs.errors);
    EXPECT_TRUE(received.isEmpty());

    // nobody's folder, with a program of the superuser's listening in it.
    ASSERT_EQ(chmod(QFile::encodeName(root.path()).constData(), 0711), 0);
    const QString theirs = root.filePath(QStringLiteral("nobody-runtime"));
    const QString folder = theirs + QStringLiteral("/com.harrowfen.quilo");
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString &path : {theirs, folder}) {
        ASSERT_EQ(chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid), 0);
        ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0700), 0);
    }
    QLocalServer impostor;
    impostor.setSocketOptions(QLocalServer::WorldAccessOption);
    ASSERT_TRUE(impostor.listen(folder + QStringLiteral("/instance.socket")));
    const BackendRun impostorRun = run(nobodysJob, kPdfType, kPdf, theirs);
    EXPECT_EQ(impostorRun.exitCode, 1);
    EXPECT_TRUE(impostorRun.errors.contains(QLatin1String("the program listening is not the user's")))
        << qPrintable(impostorRun.errors);
    // What it made there, it made as nobody, and took back.
    struct stat printed = {};
    ASSERT_EQ(stat(QFile::encodeName(folder + QStringLiteral("/Printed")).constData(), &printed), 0);
    EXPECT_EQ(printed.st_uid, nobody->pw_uid);
    EXPECT_TRUE(QDir(folder + QStringLiteral("/Printed")).isEmpty());
}

} // namespace PrintBackendTests
