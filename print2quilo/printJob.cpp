/*
 * Takes a print job's PDF from the print system into a folder of the user's own. The order of
 * calls matters: OpenPdfDocument opens the input while the process still has the rights to read
 * it, BecomeUser then drops to the job's user, and SaveDocument writes as that user. JobDocument
 * carries the open descriptor and the bytes already consumed from one step to the next. Failures
 * come back as false or an empty path, with the reason in why.
 */
#include "printJob.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kPdfType[] = "application/pdf";
const char kPdfSignature[] = "%PDF-";
// Leaves out the terminating null: 6 - 1 = 5 bytes.
constexpr size_t kSignatureLength = sizeof kPdfSignature - 1;
const char kPrintedFolder[] = "Printed";
// Files of the same job number (the print system's numbers start again after
// it lost its state) get a number of their own; a folder this full is wrong.
constexpr int kMaxNamesTried = 1000;

std::string ErrorText()
{
    return std::strerror(errno);
}

// True with read below length means the input ended; false means an error, with errno set.
bool ReadFully(int descriptor, char *buffer, size_t length, size_t &read)
{
    read = 0;
    while (read < length) {
        const ssize_t got = ::read(descriptor, buffer + read, length - read);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        read += size_t(got);
    }
    return true;
}

bool WriteFully(int descriptor, const char *buffer, size_t length)
{
    for (size_t written = 0; written < length;) {
        const ssize_t put = ::write(descriptor, buffer + written, length - written);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        written += size_t(put);
    }
    return true;
}

// A new file in the folder, never one that is there (nor a link): "Print job
// 12.pdf", else "Print job 12 2.pdf" and on.
int CreateUniqueFile(const std::string &folder, const std::string &jobId, std::string &path)
{
    for (int number = 1; number <= kMaxNamesTried; ++number) {
        path = folder + "/Print job " + jobId + (number == 1 ? "" : " " + std::to_string(number)) + ".pdf";
        const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        // Only a taken name leads to another try; any other error ends the search, with errno kept
        // for the caller's message.
        if (descriptor >= 0 || errno != EEXIST)
            return descriptor;
    }
    errno = EEXIST;
    return -1;
}

} // namespace

bool OpenPdfDocument(const PrintJob &job, JobDocument &document, std::string &why)
{
    if (!job.contentType.empty() && job.contentType != kPdfType) {
        why = "the document is " + job.contentType + ", not a PDF document";
        return false;
    }
    document.descriptor = job.file.empty() ? STDIN_FILENO : ::open(job.file.c_str(), O_RDONLY | O_CLOEXEC);
    if (document.descriptor < 0) {
        why = "can't open the document: " + ErrorText();
        return false;
    }
    char signature[kSignatureLength];
    size_t read = 0;
    if (!ReadFully(document.descriptor, signature, kSignatureLength, read)) {
        why = "can't read the document: " + ErrorText();
        return false;
    }
    // Kept because standard input may be a pipe, which can't be rewound. Input shorter than 5
    // bytes gives a shorter string and so fails the comparison.
    document.signature.assign(signature, read);
    if (document.signature != kPdfSignature) {
        why = "the document is not a PDF document";
        return false;
    }
    return true;
}

bool BecomeUser(const std::string &user, uid_t &uid, std::string &why)
{
    errno = 0;
    const struct passwd *entry = ::getpwnam(user.c_str());
    if (!entry) {
        why = "there is no user \"" + user + "\"";
        return false;
    }
    uid = entry->pw_uid;
    const gid_t gid = entry->pw_gid;
    if (::geteuid() != 0) {
        if (::getuid() == uid && ::geteuid() == uid)
            return true;
        why = "only the superuser can hand over the jobs of another user";
        return false;
    }
    // Must return before the final check, where setuid(0) succeeding counts as failure.
    if (uid == 0)
        return true;
    // The user comes last: setting the groups needs the rights that setuid gives up.
    if (::initgroups(user.c_str(), gid) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) {
        why = "can't take on the identity of \"" + user + "\": " + ErrorText();
        return false;
    }
    // For good: the superuser's rights can't be had back.
    if (::getuid() != uid || ::geteuid() != uid || ::setuid(0) == 0) {
        why = "can't give up the superuser's rights";
        return false;
    }
    return true;
}

std::string SaveDocument(const PrintJob &job, const JobDocument &document, const std::string &programFolder,
                         std::string &why)
{
    const std::string folder = programFolder + '/' + kPrintedFolder;
    struct stat status = {};
    // A folder left by an earlier job is fine. lstat doesn't follow a link, so a link in its place
    // is refused, as is a folder another user owns.
    if ((::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) || ::lstat(folder.c_str(), &status) != 0 ||
        !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()) {
        why = "can't use the folder " + folder;
        return std::string();
    }
    std::string path;
    const int output = CreateUniqueFile(folder, job.id, path);
    if (output < 0) {
        why = "can't make a file in " + folder + ": " + ErrorText();
        return std::string();
    }
    // The descriptor already stands past these bytes, so they go first.
    bool copied = WriteFully(output, document.signature.data(), document.signature.size());
    char buffer[65536];
    for (size_t read = 0; copied;) {
        // A block that isn't full marks the end: 150000 remaining bytes arrive as 65536, 65536 and
        // 18928.
        copied = ReadFully(document.descriptor, buffer, sizeof buffer, read) && WriteFully(output, buffer, read);
        if (read < sizeof buffer)
            break;
    }
    // Some file systems report a failed write only at close.
    if (::close(output) != 0)
        copied = false;
    if (!copied) {
        // Built before unlink, which could change errno.
        why = "can't copy the document to " + path + ": " + ErrorText();
        ::unlink(path.c_str());
        return std::string();
    }
    return path;
}
