// The print system's backend "quilo": a printer whose jobs become PDF notes
// in the job's user's running Wenlow Quilo, as if the user had opened the PDF
// file with it. The print system starts it as backends are started:
//
//     quilo                                      the device it offers
//     quilo job-id user title copies options [file]
//
// with the document (a PDF, as a queue whose driver passes PDF through hands
// it) in the file or on the standard input, and DEVICE_URI and CONTENT_TYPE
// set. It runs as the superuser only to reach the job's user: it opens the
// document, takes on the user's identity for good, and only then touches the
// user's files and the program's socket. Messages go to the job's log.

#include "handOver.h"
#include "printJob.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// The print system's exit codes.
constexpr int kBackendOk = 0;
constexpr int kBackendFailed = 1;

constexpr size_t kMaxJobIdDigits = 10;

int Fail(const std::string &why)
{
    std::fprintf(stderr, "ERROR: Print to Wenlow Quilo: %s\n", why.c_str());
    return kBackendFailed;
}

bool IsJobId(const std::string &text)
{
    if (text.empty() || text.size() > kMaxJobIdDigits)
        return false;
    for (const char character : text) {
        if (!std::isdigit(static_cast<unsigned char>(character)))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 1) {
        std::puts("direct quilo \"Unknown\" \"Print to Wenlow Quilo\"");
        return kBackendOk;
    }
    if (argc != 6 && argc != 7) {
        std::fputs("Usage: quilo job-id user title copies options [file]\n", stderr);
        return kBackendFailed;
    }
    // The title (argument 3), the copies and the options say nothing here:
    // one job is one note.
    PrintJob job;
    job.id = argv[1];
    job.user = argv[2];
    job.file = argc == 7 ? argv[6] : "";
    if (const char *type = std::getenv("CONTENT_TYPE"))
        job.contentType = type;
    if (!IsJobId(job.id))
        return Fail("the job number \"" + job.id + "\" is not a number");

    std::string why;
    JobDocument document;
    if (!OpenPdfDocument(job, document, why))
        return Fail(why);
    uid_t uid = 0;
    if (!BecomeUser(job.user, uid, why))
        return Fail(why);
    const std::string folder = ProgramFolderOfUser(uid, why);
    if (folder.empty())
        return Fail("Wenlow Quilo is not running for " + job.user + ": " + why);
    const std::string path = SaveDocument(job, document, folder, why);
    if (path.empty())
        return Fail(why);
    if (!HandOverToProgram(folder, uid, path, why)) {
        ::unlink(path.c_str());
        return Fail("Wenlow Quilo is not running for " + job.user + ": " + why);
    }
    std::fprintf(stderr, "INFO: Handed to Wenlow Quilo as %s\n", path.c_str());
    return kBackendOk;
}
