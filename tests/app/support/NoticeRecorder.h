#pragma once

#include "NotificationCenter.h"

#include <QList>
#include <QStringList>

// Records the notices of the names given, with their details, in the order
// they were posted, while it lives.
class NoticeRecorder
{
public:
    explicit NoticeRecorder(const QStringList &names)
    {
        for (const QString &name : names)
            platform::NotificationCenter::defaultCenter().addObserver(
                this, name, nullptr, [this](const platform::Notification &notice) { notices.append(notice); });
    }
    explicit NoticeRecorder(const QString &name) : NoticeRecorder(QStringList{name}) {}
    ~NoticeRecorder() { platform::NotificationCenter::defaultCenter().removeObserver(this); }
    NoticeRecorder(const NoticeRecorder &) = delete;
    NoticeRecorder &operator=(const NoticeRecorder &) = delete;

    // The names of the notices, in order.
    QStringList posted() const
    {
        QStringList names;
        for (const platform::Notification &notice : notices)
            names.append(notice.name);
        return names;
    }

    QList<platform::Notification> notices;
};
