#include <fcntl.h>
#include <cerrno>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

// ctest runs a suite per process and shows nothing of a passing one, so a test
// that skipped inside it would go unseen. Each skipped test appends one line,
// "program Suite.Test: reason", to the file QUILO_SKIP_REPORT names; the test
// script lists them after the run.
namespace {

class SkipReporter final : public testing::EmptyTestEventListener
{
public:
    explicit SkipReporter(std::string path) : path_(std::move(path)) {}

    void OnTestEnd(const testing::TestInfo &info) override
    {
        const testing::TestResult *result = info.result();
        if (!result->Skipped())
            return;
        std::string reason;
        for (int i = 0; i < result->total_part_count(); ++i) {
            const testing::TestPartResult &part = result->GetTestPartResult(i);
            if (part.skipped())
                reason += part.message();
        }
        for (char &c : reason)
            if (c == '\n' || c == '\r')
                c = ' ';
        std::string line = std::string(program_invocation_short_name) + ' ' + info.test_suite_name() + '.' + info.name() + ": " +
                           (reason.empty() ? "(no reason given)" : reason) + '\n';
        // One write with O_APPEND: suites running side by side don't cut each other's lines.
        const int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            return;
        [[maybe_unused]] const ssize_t written = ::write(fd, line.data(), line.size());
        ::close(fd);
    }

private:
    std::string path_;
};

const bool skipReporterRegistered = [] {
    const char *path = std::getenv("QUILO_SKIP_REPORT");
    if (path && *path)
        testing::UnitTest::GetInstance()->listeners().Append(new SkipReporter(path));
    return true;
}();

} // namespace
