#pragma once

#include "Keychain.h"

#include <QMap>
#include <QPair>
#include <QStringList>

// A keychain in memory, for tests of what is remembered and forgotten. With
// a status other than Ok every call answers it, as a refusing or missing
// Secret Service would.
class MemoryKeychain : public platform::Keychain
{
public:
    Result read(const QString &service, const QString &account) override
    {
        calls.append(QStringLiteral("read ") + account);
        if (refusal != Status::Ok)
            return {refusal, QString(), message};
        const auto found = items.constFind({service, account});
        if (found == items.cend())
            return {Status::NotFound, QString(), QString()};
        return {Status::Ok, found.value(), QString()};
    }
    Result write(const QString &service, const QString &account, const QString &secret) override
    {
        calls.append(QStringLiteral("write ") + account);
        if (refusal != Status::Ok)
            return {refusal, QString(), message};
        items.insert({service, account}, secret);
        return {Status::Ok, QString(), QString()};
    }
    Result remove(const QString &service, const QString &account) override
    {
        calls.append(QStringLiteral("remove ") + account);
        if (refusal != Status::Ok)
            return {refusal, QString(), message};
        return {items.remove({service, account}) ? Status::Ok : Status::NotFound, QString(), QString()};
    }

    QMap<QPair<QString, QString>, QString> items;  // (service, account) -> secret
    QStringList calls;
    Status refusal = Status::Ok;
    QString message;
};
