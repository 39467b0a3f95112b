#include "PythonPropertyList.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The Python side of CanonicalValue.
constexpr char kCanonicalScript[] = R"(
import datetime, json, plistlib, struct, sys
def canon(v):
    if isinstance(v, bool): return ['bool', v]
    if isinstance(v, int): return ['integer', str(v)]
    if isinstance(v, float): return ['real', str(struct.unpack('<q', struct.pack('<d', v))[0])]
    if isinstance(v, str): return ['string', v]
    if isinstance(v, bytes): return ['data', v.hex()]
    if isinstance(v, datetime.datetime): return ['date', v.isoformat(timespec='seconds')]
    if isinstance(v, list): return ['array', [canon(x) for x in v]]
    if isinstance(v, dict): return ['dict', {k: canon(x) for k, x in v.items()}]
    raise TypeError(type(v))
with open(sys.argv[1], 'rb') as f:
    value = plistlib.load(f, fmt=plistlib.FMT_XML)
json.dump(canon(value), sys.stdout, ensure_ascii=True)
)";

QJsonValue Tagged(const char *kind, const QJsonValue &contents)
{
    return QJsonArray{QString::fromLatin1(kind), contents};
}

// Runs python3 with the arguments; its standard output, or none after adding
// the failure to the test.
std::optional<QByteArray> RunPython(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("python3"), arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        ADD_FAILURE() << "python3 failed: " << process.errorString().toStdString() << "\n"
                      << process.readAllStandardError().toStdString();
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

} // namespace

QJsonValue CanonicalValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return Tagged("bool", value.toBool());
    case QMetaType::Int:
    case QMetaType::LongLong:
        return Tagged("integer", QString::number(value.toLongLong()));
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return Tagged("integer", QString::number(value.toULongLong()));
    case QMetaType::Float:
    case QMetaType::Double: {
        const double number = value.toDouble();
        qint64 bits = 0;
        std::memcpy(&bits, &number, sizeof bits);
        return Tagged("real", QString::number(bits));
    }
    case QMetaType::QString:
        return Tagged("string", value.toString());
    case QMetaType::QByteArray:
        return Tagged("data", QString::fromLatin1(value.toByteArray().toHex()));
    case QMetaType::QDateTime:
        return Tagged("date", value.toDateTime().toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        QJsonArray elements;
        for (const QVariant &element : value.toList())
            elements.append(CanonicalValue(element));
        return Tagged("array", elements);
    }
    case QMetaType::QVariantMap: {
        QJsonObject entries;
        const QVariantMap map = value.toMap();
        for (auto entry = map.cbegin(); entry != map.cend(); ++entry)
            entries.insert(entry.key(), CanonicalValue(entry.value()));
        return Tagged("dict", entries);
    }
    default:
        return Tagged("unknown", QString::fromLatin1(value.typeName()));
    }
}

std::optional<QJsonValue> PythonReadsPropertyList(const QString &path)
{
    const std::optional<QByteArray> output =
        RunPython({QStringLiteral("-c"), QString::fromLatin1(kCanonicalScript), path});
    if (!output)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*output, &error);
    if (error.error != QJsonParseError::NoError) {
        ADD_FAILURE() << "unreadable output of python3: " << error.errorString().toStdString();
        return std::nullopt;
    }
    return document.array();
}

bool PythonWritesPropertyList(const QString &expression, const QString &path)
{
    const QString script = QStringLiteral(
        "import datetime, plistlib, sys\n"
        "with open(sys.argv[1], 'wb') as f:\n"
        "    plistlib.dump(%1, f, fmt=plistlib.FMT_XML)\n").arg(expression);
    return RunPython({QStringLiteral("-c"), script, path}).has_value();
}
