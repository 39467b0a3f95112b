#pragma once

#include "Model/NBFileRef.h"

#include <QString>
#include <QStringList>

// The application around file references while it lives: the folders and
// states given, and the files opened recorded instead of opened.
class FileRefTestHost : public NBFileRefHost
{
public:
    FileRefTestHost() { SetFileRefHost(this); }
    ~FileRefTestHost() override { SetFileRefHost(nullptr); }
    FileRefTestHost(const FileRefTestHost &) = delete;
    FileRefTestHost &operator=(const FileRefTestHost &) = delete;
    QString recordingPath() const override { return recordings; }
    QString openNoteFilePath() const override { return openFolder; }
    bool isOnShownPage(const NBElement &) const override { return shown; }
    bool isPlaying(const NBElement &) const override { return playing; }
    bool openFile(const QString &path) override
    {
        opened.append(path);
        return true;
    }
    void revealFile(const QString &) override {}

    QString recordings;
    QString openFolder;
    bool shown = false;
    bool playing = false;
    QStringList opened;
};
