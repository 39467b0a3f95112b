/*
 * Passes a file path to a listening program over a Unix socket and reports whether it was taken.
 * ProgramFolderOfUser finds the folder, and HandOverToProgram then encodes the path, connects to
 * the socket inside, checks who listens, sends the message and waits for the answer. The peer is
 * checked before anything is written, so a process of another user does not learn the path.
 * Failures in these two functions leave their reason in why.
 */
#include "handOver.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const char kFolderName[] = "com.harrowfen.quilo";
const char kSocketName[] = "instance.socket";
// The program's answer once it has the arguments.
constexpr char kReceived = 'k';
// The program answers at once, even while it is busy; a hung one is given up.
constexpr int kAnswerMilliseconds = 10'000;

// A folder of the user that only the user can enter.
bool IsPrivateFolderOf(const std::string &path, uid_t user)
{
    // lstat does not follow a link, so a symbolic link at this path is refused even when its
    // target would pass. Mode 0700 passes; 0750 does not.
    struct stat status = {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == user &&
           (status.st_mode & 077) == 0;
}

bool IsFolderOf(const std::string &path, uid_t user)
{
    struct stat status = {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == user;
}

void AppendBigEndian32(std::string &bytes, uint32_t number)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(char((number >> shift) & 0xFF));
}

// The UTF-16 units of UTF-8 text; false for bytes that are not UTF-8.
bool Utf16Of(const std::string &text, std::u16string &units)
{
    for (size_t at = 0; at < text.size();) {
        const auto lead = uint8_t(text[at]);
        // The high bits of the lead byte tell how many bytes follow: 0x41 gives 0, 0xC3 gives 1,
        // 0xE2 gives 2, 0xF0 gives 3. A continuation byte in this place, such as 0x80, gives -1.
        // The length test below keeps the inner loop within the text.
        const int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
        if (extra < 0 || text.size() - at <= size_t(extra))
            return false;
        // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for one, two or three
        // following bytes.
        uint32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int next = 1; next <= extra; ++next) {
            const auto continuation = uint8_t(text[at + size_t(next)]);
            if ((continuation & 0xC0) != 0x80)
                return false;
            code = code << 6 | (continuation & 0x3F);
        }
        static constexpr uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        // Refuses a code written in more bytes than it needs (0xC0 0x80 decodes to 0, below 0x80),
        // one past the end of Unicode, and a lone surrogate.
        if (code < kSmallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        if (code >= 0x10000) {
            // U+1F600 leaves 0xF600, which splits into the pair 0xD83D and 0xDE00.
            code -= 0x10000;
            units.push_back(char16_t(0xD800 + (code >> 10)));
            units.push_back(char16_t(0xDC00 + (code & 0x3FF)));
        } else {
            units.push_back(char16_t(code));
        }
        at += size_t(extra) + 1;
    }
    return true;
}

// The program listens as its own user: any other process is not handed the file.
bool PeerIsUser(int socket, uid_t user)
{
    struct ucred credentials = {};
    socklen_t size = sizeof credentials;
    return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && size == sizeof credentials &&
           credentials.uid == user;
}

bool WriteAll(int socket, const std::string &bytes)
{
    for (size_t sent = 0; sent < bytes.size();) {
        // Without MSG_NOSIGNAL, a peer that has closed its end would raise SIGPIPE and could end
        // this process instead of giving an error to report. A send may also take only part of the
        // bytes, hence the loop.
        const ssize_t written = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        sent += size_t(written);
    }
    return true;
}

bool AnswerReceived(int socket)
{
    struct pollfd wait = {socket, POLLIN, 0};
    int ready = 0;
    do
        ready = ::poll(&wait, 1, kAnswerMilliseconds);
    while (ready < 0 && errno == EINTR);
    char answer = 0;
    // A timeout leaves ready at 0, and a peer that closes without answering makes recv return 0;
    // both count as not received.
    return ready == 1 && ::recv(socket, &answer, 1, 0) == 1 && answer == kReceived;
}

} // namespace

std::string ProgramFolderOfUser(uid_t user, std::string &why)
{
    const char *variable = std::getenv("XDG_RUNTIME_DIR");
    std::string runtime = variable && *variable == '/' ? variable : "";
    // The variable may be unset, relative or left over from another user; the folder is then
    // derived from the user id instead.
    if (runtime.empty() || !IsFolderOf(runtime, user))
        runtime = "/run/user/" + std::to_string(user);
    const std::string folder = runtime + '/' + kFolderName;
    if (!IsPrivateFolderOf(folder, user)) {
        why = "there is no folder of the running Wenlow Quilo (" + folder + ")";
        return std::string();
    }
    return folder;
}

std::string HandOverMessage(const std::string &path)
{
    std::u16string units;
    if (!Utf16Of(path, units))
        return std::string();
    // A list of two strings as Qt's data stream writes it: the empty token,
    // then the path, each a byte length and big-endian UTF-16.
    std::string message;
    AppendBigEndian32(message, 2);
    AppendBigEndian32(message, 0);
    // For "/a" the length is 4 and the bytes 00 2F 00 61 follow, 16 bytes for the whole message.
    AppendBigEndian32(message, uint32_t(units.size() * 2));
    for (const char16_t unit : units) {
        message.push_back(char(unit >> 8));
        message.push_back(char(unit & 0xFF));
    }
    return message;
}

bool HandOverToProgram(const std::string &folder, uid_t user, const std::string &path, std::string &why)
{
    const std::string socketPath = folder + '/' + kSocketName;
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // A length equal to the array's size is refused too, since the copy below includes the
    // terminating zero.
    if (socketPath.size() >= sizeof address.sun_path) {
        why = "the path of the program's socket is too long";
        return false;
    }
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const std::string message = HandOverMessage(path);
    // Even an empty path yields the 12 bytes of the three numbers, so an empty message can only
    // mean a failed conversion.
    if (message.empty()) {
        why = "the file's path is not UTF-8";
        return false;
    }
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) {
        why = std::strerror(errno);
        return false;
    }
    bool handed = false;
    if (::connect(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        why = "Wenlow Quilo is not running (" + std::string(std::strerror(errno)) + ")";
    else if (!PeerIsUser(socket, user))
        why = "the program listening is not the user's";
    else if (!WriteAll(socket, message) || !AnswerReceived(socket))
        why = "Wenlow Quilo did not take the file";
    else
        handed = true;
    ::close(socket);
    return handed;
}
