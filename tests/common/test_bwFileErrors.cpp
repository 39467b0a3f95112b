#include "bwFileErrors.h"

#include <gtest/gtest.h>

#include <cerrno>

TEST(ConvertUnixError, MapsErrnoByAction)
{
    struct Case {
        int32_t errorNumber;
        FileErrorCode create, open, read, write, otherAction;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0},  // a failure that left errno at 0 reports no error
        {EPERM, 11, 11, 11, 11, 11},
        {EACCES, 11, 11, 11, 11, 11},
        {EROFS, 11, 11, 11, 11, 11},
        {ENOLINK, 11, 11, 11, 11, 11},
        {ENOENT, 10, 4, 13, 3, 13},
        {EINTR, 2, 2, 2, 2, 2},
        {EBUSY, 2, 2, 2, 2, 2},
        {EAGAIN, 2, 2, 2, 2, 2},
        {EEXIST, 4, 4, 4, 4, 4},
        {ENOTDIR, 10, 10, 10, 10, 10},
        {EISDIR, 10, 10, 10, 10, 10},
        {ELOOP, 10, 10, 10, 10, 10},
        {ENAMETOOLONG, 10, 10, 10, 10, 10},
        {EMULTIHOP, 10, 10, 10, 10, 10},
        {EFBIG, 1, 1, 1, 1, 1},
        {ENOSPC, 3, 3, 3, 3, 3},
        {ERANGE, 12, 12, 12, 12, 12},
        {EIO, 9, 9, 13, 16, 9},
        {ENOMEM, 9, 9, 13, 16, 9},  // code 8 is only for the library's own allocations
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "errno " << c.errorNumber);
        EXPECT_EQ(ConvertUnixErrorCore(kFileActionCreate, c.errorNumber), c.create);
        EXPECT_EQ(ConvertUnixErrorCore(kFileActionOpen, c.errorNumber), c.open);
        EXPECT_EQ(ConvertUnixErrorCore(kFileActionRead, c.errorNumber), c.read);
        EXPECT_EQ(ConvertUnixErrorCore(kFileActionWrite, c.errorNumber), c.write);
        EXPECT_EQ(ConvertUnixErrorCore(4, c.errorNumber), c.otherAction);
    }
    errno = ENOSPC;
    EXPECT_EQ(ConvertUnixError(kFileActionWrite), kFileErrorDiskFull);
}

TEST(FileErrorDescription, EveryMessageExactly)
{
    const char *const expected[] = {
        "Unknown error",
        "The file is too big",
        "The file is being used by another app",
        "The disk is full",
        "A new file already exists, or an old file doesn't exist",
        "The file format is incorrect, or the file has been damaged",
        "An item can't be identified",
        "An internal error occurred",
        "Not enough memory",
        "The file can't be opened",
        "The file can't be found",
        "You don't have permission to access the file or the folder it's in",
        "The file can't be accessed",
        "The file can't be read",
        "Text can't be encoded",
        "The file was created by a newer version of the app than the one you're using",
        "The file can't be written",
        "An item can't be encoded",
    };
    for (FileErrorCode code = 0; code < kFileErrorCodeCount; ++code)
        EXPECT_EQ(FileErrorDescription(code), QString::fromUtf8(expected[code])) << code;
    for (FileErrorCode code : {18, 255, -1, INT32_MIN})
        EXPECT_EQ(FileErrorDescription(code), QStringLiteral("Unknown error")) << code;
}

TEST(FileErrorObjects, CarryTheReason)
{
    const BWError error = ErrorForFileError(kFileErrorNoPermission);
    EXPECT_EQ(error.domain, BWErrorDomain::OSStatus);
    EXPECT_EQ(error.code, 0);
    EXPECT_EQ(error.failureReason,
              QStringLiteral("You don't have permission to access the file or the folder it's in"));

    const BWError reasoned = ErrorForReason(QStringLiteral("The notebook is locked"), -47);
    EXPECT_EQ(reasoned.code, -47);
    EXPECT_EQ(reasoned.failureReason, QStringLiteral("The notebook is locked"));
}

TEST(CocoaDomainErrorCode, OneValuePerKindOfFailure)
{
    struct Case {
        std::optional<BWError> error;
        int32_t expected;
    };
    auto posix = [](int32_t code) { return BWError{BWErrorDomain::Posix, code, {}, {}}; };
    auto file = [](int32_t code) { return BWError{BWErrorDomain::File, code, {}, {}}; };
    const Case cases[] = {
        {std::nullopt, 0},
        {posix(EPERM), 513},
        {posix(ENOENT), 4},
        {posix(EACCES), 257},
        {posix(EEXIST), 516},
        {posix(ENODEV), 642},
        {posix(EROFS), 642},
        {posix(ENOSPC), 640},
        {posix(EIO), 0},
        {file(260), 4},
        {file(513), 513},
        {ErrorForFileError(kFileErrorNotFound), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CocoaDomainErrorCode(c.error), c.expected);
}
