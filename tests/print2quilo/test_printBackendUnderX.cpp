#include "ProgramUnderXFixture.h"
#include "TestPdf.h"

#include "QuiloImporter.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <optional>
#include <pwd.h>
#include <unistd.h>

// A job printed to Quilo, handed by the backend, started as the print system
// starts it, to the program running for the job's user on an X server: the
// job becomes a PDF note on a new page of the scratchpad.

namespace PrintBackendUnderXTests {

class PrintUnderXTest : public ProgramUnderXTest
{
protected:
    PrintUnderXTest() : ProgramUnderXTest("QuiloPrintUnderXvfb") {}
};

TEST_F(PrintUnderXTest, PrintedPdfBecomesANoteOfTheRunningProgram)
{
    start();
    // A first start shows the help notebook and the scratchpad.
    ASSERT_FALSE(waitForWindow(QStringLiteral("^Help")).isEmpty());
    ASSERT_FALSE(waitForWindow(QStringLiteral("^Scratchpad")).isEmpty());
    const QString socket = runtime + QStringLiteral("/com.harrowfen.quilo/instance.socket");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(socket); }, kWaitMilliseconds));

    const QString spool = folders.home.filePath(QStringLiteral("d00031-001"));
    QFile document(spool);
    ASSERT_TRUE(document.open(QIODevice::WriteOnly));
    document.write(MinimalPdf({{QStringLiteral("0 0 400 200"), QString(), 0,
                                "BT /F1 24 Tf 40 100 Td (Printed mulberrywood) Tj ET"}}));
    document.close();
    QProcess backend;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DEVICE_URI"), QStringLiteral("quilo:/"));
    environment.insert(QStringLiteral("CONTENT_TYPE"), QStringLiteral("application/pdf"));
    backend.setProcessEnvironment(environment);
    backend.start(QStringLiteral(QUILO_PRINT_BACKEND),
                  {QStringLiteral("31"), QString::fromLocal8Bit(getpwuid(geteuid())->pw_name),
                   QStringLiteral("../../x"), QStringLiteral("1"), QString(), spool});
    ASSERT_TRUE(backend.waitForFinished(kWaitMilliseconds));
    EXPECT_EQ(backend.exitCode(), 0) << backend.readAllStandardError().constData();

    const QString window = waitForWindow(QStringLiteral("^Scratchpad — Print job 31$"));
    ASSERT_FALSE(window.isEmpty());
    // For a person to look at: the new page with its PDF note.
    focus(window);
    QDir().mkpath(QStringLiteral(QUILO_TEST_OUTPUT_DIR));
    screenshot(window).save(QStringLiteral(QUILO_TEST_OUTPUT_DIR "/printed-job.png"));
    ASSERT_TRUE(terminate());

    // The PDF's text is in the scratchpad now, kept in the notebook.
    const std::optional<NotebookMetadata> scratchpad =
        GetMetadataForFile(notebookFolder + QStringLiteral("/Scratchpad3.HFquilo3"));
    ASSERT_TRUE(scratchpad);
    EXPECT_TRUE(scratchpad->textContent.contains(QLatin1String("Print job 31")));
    EXPECT_TRUE(scratchpad->textContent.contains(QLatin1String("mulberrywood")));
}

} // namespace PrintBackendUnderXTests
