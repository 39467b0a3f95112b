#include "bwFileErrors.h"

#include <cerrno>

namespace {

const char *const _errorDescriptions[kFileErrorCodeCount] = {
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

} // namespace

FileErrorCode ConvertUnixErrorCore(FileAction action, int32_t errorNumber)
{
    switch (errorNumber) {
    case 0:
        return 0;
    case EPERM:
    case EACCES:
    case EROFS:
    case ENOLINK:
        return kFileErrorNoPermission;
    case ENOENT:
        switch (action) {
        case kFileActionCreate: return kFileErrorNotFound;
        case kFileActionOpen: return kFileErrorExistsOrMissing;
        case kFileActionWrite: return kFileErrorDiskFull;
        default: return kFileErrorCantRead;
        }
    case EINTR:
    case EBUSY:
    case EAGAIN:
        return kFileErrorInUse;
    case EEXIST:
        return kFileErrorExistsOrMissing;
    case ENOTDIR:
    case EISDIR:
    case ELOOP:
    case ENAMETOOLONG:
    case EMULTIHOP:
        return kFileErrorNotFound;
    case EFBIG:
        return kFileErrorTooBig;
    case ENOSPC:
        return kFileErrorDiskFull;
    case ERANGE:
        return kFileErrorCantAccess;
    default:
        switch (action) {
        case kFileActionRead: return kFileErrorCantRead;
        case kFileActionWrite: return kFileErrorCantWrite;
        default: return kFileErrorCantOpen;
        }
    }
}

FileErrorCode ConvertUnixError(FileAction action)
{
    return ConvertUnixErrorCore(action, errno);
}

QString FileErrorDescription(FileErrorCode code)
{
    if (code < 0 || code >= kFileErrorCodeCount)
        code = kFileErrorUnknown;
    return QString::fromUtf8(_errorDescriptions[code]);
}

BWError ErrorForFileError(FileErrorCode code)
{
    return ErrorForReason(FileErrorDescription(code), 0);
}

BWError ErrorForReason(const QString &reason, int32_t statusCode)
{
    BWError error;
    error.domain = BWErrorDomain::OSStatus;
    error.code = statusCode;
    error.failureReason = reason;
    return error;
}

int32_t CocoaDomainErrorCode(const std::optional<BWError> &error)
{
    if (!error)
        return 0;
    switch (error->domain) {
    case BWErrorDomain::Posix:
        switch (error->code) {
        case EPERM: return kFileWriteNoPermissionError;
        case ENOENT: return kFileNoSuchFileError;
        case EACCES: return kFileReadNoPermissionError;
        case EEXIST: return kFileWriteFileExistsError;
        case ENODEV:
        case EROFS: return kFileWriteVolumeReadOnlyError;
        case ENOSPC: return kFileWriteOutOfSpaceError;
        default: return 0;
        }
    case BWErrorDomain::File:
        return error->code == kFileReadNoSuchFileError ? kFileNoSuchFileError : error->code;
    case BWErrorDomain::OSStatus:
        return 0;
    }
    return 0;
}
