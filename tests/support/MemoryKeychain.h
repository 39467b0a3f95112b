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
        if (refusal != Outcome::Ok)
            return {refusal, QString(), message};
        const auto found = items.constFind({service, account});
        if (found == items.cend())
            return {Outcome::NotFound, QString(), QString()};
        return {Outcome::Ok, found.value(), QString()};
    }
    Result write(const QString &service, const QString &account, const QString &secret,
                 const QString &label) override
    {
        calls.append(QStringLiteral("write ") + account);
        labels.insert({service, account}, label);
        if (refusal != Outcome::Ok)
            return {refusal, QString(), message};
        items.insert({service, account}, secret);
        return {Outcome::Ok, QString(), QString()};
    }
    Result remove(const QString &service, const QString &account) override
    {
        calls.append(QStringLiteral("remove ") + account);
        if (refusal != Outcome::Ok)
            return {refusal, QString(), message};
        return {items.remove({service, account}) ? Outcome::Ok : Outcome::NotFound, QString(), QString()};
    }

    QMap<QPair<QString, QString>, QString> items;  // (service, account) -> secret
    QMap<QPair<QString, QString>, QString> labels;  // (service, account) -> label
    QStringList calls;
    Outcome refusal = Outcome::Ok;
    QString message;
};
