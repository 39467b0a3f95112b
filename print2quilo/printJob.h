#pragma once

#include <string>
#include <sys/types.h>

// One print job as the print system hands it to a backend: its arguments,
// the document (a spool file or the standard input) and its content type.
struct PrintJob {
    std::string id;       // the job's number
    std::string user;     // who printed it
    std::string file;     // empty: the document comes on the standard input
    std::string contentType;
};

// The job's document, opened before anything else (the spool file is the
// print system's, readable only with its rights) and checked to be a PDF:
// by its content type when one is given, and by its signature.
struct JobDocument {
    int descriptor = -1;
    std::string signature;  // the bytes already read to check it
};
bool OpenPdfDocument(const PrintJob &job, JobDocument &document, std::string &why);

// Takes on the identity of the job's user, for good: the groups, the group
// and the user. A process that is not the superuser can only be that user
// already. False, with why, when it can't.
bool BecomeUser(const std::string &user, uid_t &uid, std::string &why);

// Copies the document into a new file of the folder "Printed" inside the
// program's folder, named after the job's number alone (nothing the job's
// title or options say goes into a path); its path, or empty with why.
std::string SaveDocument(const PrintJob &job, const JobDocument &document, const std::string &programFolder,
                         std::string &why);
