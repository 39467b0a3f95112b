#include <QGuiApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace KeyboardModifiersResetTests {

// The application holds the keyboard modifiers of the last key event: a key
// clicked with Shift through QTest leaves Shift held, which a later test's
// movement commands would take for an extension of the selection. Every test
// ends with the modifiers it found.
class KeyboardModifiersReset : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo &) override { m_found = QGuiApplication::keyboardModifiers(); }
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        if (QGuiApplication::keyboardModifiers() == m_found)
            return;
        // A key event is what sets them: one with the modifiers found, to a widget of its own.
        QWidget bystander;
        QTest::keyRelease(&bystander, Qt::Key_Shift, m_found);
    }

    Qt::KeyboardModifiers m_found;
};

[[maybe_unused]] const bool g_registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new KeyboardModifiersReset);
    return true;
}();

}  // namespace KeyboardModifiersResetTests
