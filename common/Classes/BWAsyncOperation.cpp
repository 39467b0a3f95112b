#include "BWAsyncOperation.h"

#include "bwLog.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <typeinfo>

namespace {

QString ClassName(const BWAsyncOperation &operation)
{
    const char *mangled = typeid(operation).name();
    int status = 0;
    char *demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    const QString name = QString::fromUtf8(status == 0 && demangled ? demangled : mangled);
    free(demangled);
    return name;
}

void LogFailure(const BWAsyncOperation &operation)
{
    LogException(std::current_exception(), QStringLiteral("Operation %1 failed").arg(ClassName(operation)));
}

} // namespace

void BWAsyncOperation::main()
{
    bool succeeded = false;
    m_state.store(State::Running);
    try {
        succeeded = performOperation();
    } catch (...) {
        LogFailure(*this);
    }
    m_state.store(State::Finished);
    // No exception may reach the pool: it would end the process.
    try {
        operationFinished(succeeded);
    } catch (...) {
        LogFailure(*this);
    }
}

bool BWAsyncOperation::performOperation()
{
    BW_ASSERT_FAILED("You must override this method");
    return false;
}

void BWAsyncOperation::operationFinished(bool)
{
}
