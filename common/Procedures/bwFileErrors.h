#pragma once

#include "BWError.h"

#include <QString>

#include <cstdint>
#include <optional>

// Every failure of file input and output is reported as one FileErrorCode with
// one fixed user message. 0 also means "no error" where a procedure returns a code.
using FileErrorCode = int32_t;

enum : FileErrorCode {
    kFileErrorUnknown = 0,
    kFileErrorTooBig = 1,
    kFileErrorInUse = 2,
    kFileErrorDiskFull = 3,
    kFileErrorExistsOrMissing = 4,
    kFileErrorDamaged = 5,
    kFileErrorUnidentified = 6,
    kFileErrorInternal = 7,
    kFileErrorNoMemory = 8,
    kFileErrorCantOpen = 9,
    kFileErrorNotFound = 10,
    kFileErrorNoPermission = 11,
    kFileErrorCantAccess = 12,
    kFileErrorCantRead = 13,
    kFileErrorCantEncodeText = 14,
    kFileErrorNewerVersion = 15,
    kFileErrorCantWrite = 16,
    kFileErrorCantEncodeItem = 17,
    kFileErrorCodeCount = 18,
};

// The kind of operation that failed: one errno means different things for each.
using FileAction = int32_t;
enum : FileAction {
    kFileActionCreate = 0,  // creating a new file exclusively
    kFileActionOpen = 1,    // opening an existing file
    kFileActionRead = 2,
    kFileActionWrite = 3,   // and all done to a file open for writing: sync, truncate, size
};

FileErrorCode ConvertUnixErrorCore(FileAction action, int32_t errorNumber);
// Converts the calling thread's current errno: call right after the failing call.
FileErrorCode ConvertUnixError(FileAction action);
// The message of the code; codes outside 0...17 give the message of code 0.
QString FileErrorDescription(FileErrorCode code);
// A status-domain error with code 0 whose failure reason is the code's message.
BWError ErrorForFileError(FileErrorCode code);
BWError ErrorForReason(const QString &reason, int32_t statusCode);
// The well-known file error code of an error (kFileNoSuchFileError...), 0 when none applies.
int32_t CocoaDomainErrorCode(const std::optional<BWError> &error);
