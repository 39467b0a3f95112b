#pragma once

#include <QString>

#include <cstdint>

// Where an error's code comes from.
enum class BWErrorDomain {
    OSStatus,  // operating-system status codes; the library's own file errors use code 0
    Posix,     // C library errno values
    File,      // the well-known file error codes below
};

// The well-known file error codes; a caller tests one value (for example
// kFileNoSuchFileError) whichever layer produced the error.
enum : int32_t {
    kFileNoSuchFileError = 4,
    kFileReadNoPermissionError = 257,
    kFileReadNoSuchFileError = 260,
    kFileWriteNoPermissionError = 513,
    kFileWriteFileExistsError = 516,
    kFileWriteOutOfSpaceError = 640,
    kFileWriteVolumeReadOnlyError = 642,
};

// An error handed to callers and shown to the user: domain, code and the texts
// that explain it.
struct BWError {
    BWErrorDomain domain = BWErrorDomain::OSStatus;
    int32_t code = 0;
    QString failureReason;
    QString description;

    bool operator==(const BWError &) const = default;
};
