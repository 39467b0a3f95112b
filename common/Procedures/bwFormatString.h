#pragma once

#include <QString>
#include <QVariant>

#include <array>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

// One argument of FormatString, as the directive that takes it reads it:
// - a number: any integer (signed ones sign-extended to 64 bits) or a float,
//   which travels as its 32-bit pattern, the form "%f" reads (a double does
//   not convert: pass a float);
// - a pointer to a 64-bit integer ("%D", "%y", "%Y");
// - zero-terminated Mac OS Roman bytes ("%s");
// - a string ("%S", "%@") or any other value ("%@", its text);
// - nullptr: none, for the pointer and string directives and "%@".
// It refers to what it was made from, so it lives only for the call.
class FormatArgument
{
public:
    enum class Kind : uint8_t { Number, Wide, Bytes, String, Object, Null };

    template <std::integral T>
    FormatArgument(T number)
        : m_kind(Kind::Number), m_number(std::is_signed_v<T> ? uint64_t(int64_t(number)) : uint64_t(number))
    {
    }
    template <std::same_as<float> T>
    FormatArgument(T number) : m_kind(Kind::Number), m_number(std::bit_cast<uint32_t>(number))
    {
    }
    template <std::integral T>
        requires(sizeof(T) == 8)
    FormatArgument(const T *wide) : m_kind(Kind::Wide), m_pointer(wide)
    {
    }
    FormatArgument(const char *bytes) : m_kind(Kind::Bytes), m_pointer(bytes) {}
    FormatArgument(const QString &string) : m_kind(Kind::String), m_pointer(&string) {}
    template <std::same_as<QVariant> T>
    FormatArgument(const T &object) : m_kind(Kind::Object), m_pointer(&object)
    {
    }
    FormatArgument(std::nullptr_t) : m_kind(Kind::Null) {}

    Kind kind() const { return m_kind; }
    uint64_t number() const { return m_number; }
    // Null for a null pointer; the kind says what it points at.
    const void *pointer() const { return m_pointer; }

private:
    Kind m_kind;
    uint64_t m_number = 0;
    const void *m_pointer = nullptr;
};

// The library's own formatter: the format with each directive ("%" flags letter)
// replaced by the text of its argument. Directives and flags are the library's
// own, not printf's; each directive takes the next argument. A format that does
// not match its arguments asserts and reads the missing or unfitting ones as
// 0 or none.
QString FormatStringCore(const QString &format, std::span<const FormatArgument> arguments);

template <typename... Arguments>
QString FormatString(const QString &format, const Arguments &...arguments)
{
    const std::array<FormatArgument, sizeof...(Arguments)> list{FormatArgument(arguments)...};
    return FormatStringCore(format, list);
}
