#include "AlertScript.h"
#include "BWMeasureFormatter.h"
#include "BWNumberFormatter.h"
#include "BWValidatedDialog.h"
#include "ScopedAppDelegate.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace {

// A dialog with a checked field and a plain field without formatter, on
// screen with the keyboard in the checked field.
class ValidatedDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        checked = new QLineEdit(&dialog);
        plain = new QLineEdit(&dialog);
        plain->move(0, 40);
        dialog.watchField(checked);
        dialog.watchField(plain);
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        checked->setFocus(Qt::OtherFocusReason);
    }

    void useMeasures(measure minimum, measure maximum)
    {
        auto *formatter = new BWMeasureFormatter(checked);
        formatter->setMinimum(minimum);
        formatter->setMaximum(maximum);
        checked->setValidator(formatter);
    }

    // The alert that comes up while the step runs: message and informative text.
    std::pair<QString, QString> complaintAfter(const std::function<void()> &step)
    {
        std::pair<QString, QString> texts;
        AlertScript script({[&](BWAlertController &alert) {
            texts = {alert.messageField()->toPlainText(), alert.infoField()->text()};
            TypeKey(alert, Qt::Key_Return);
        }});
        step();
        EXPECT_TRUE(script.waitUntilFinished());
        return texts;
    }

    ScopedAppDelegate delegate{kUnitPoints};
    BWValidatedDialog dialog;
    QLineEdit *checked = nullptr;
    QLineEdit *plain = nullptr;
};

} // namespace

TEST_F(ValidatedDialog, LeavingARefusedLengthNamesTheRangeAndComesBack)
{
    useMeasures(0, 72 * 12700);
    checked->setText(QStringLiteral("100 pt"));
    const auto [message, moreInfo] = complaintAfter([&] { plain->setFocus(Qt::TabFocusReason); });
    EXPECT_EQ(message, QStringLiteral("Invalid value."));
    EXPECT_EQ(moreInfo, QStringLiteral("The number you entered, \"100 pt\", is not a valid value for this field. "
                                       "It may contain non-numeric characters or be out of range.\n\n"
                                       "The allowed values for this field range from 0 to 72 pt."));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == checked; }));
}

TEST_F(ValidatedDialog, ReturnInARefusedFieldComplainsToo)
{
    useMeasures(0, 72 * 12700);
    checked->setText(QStringLiteral("seven"));
    const auto [message, moreInfo] = complaintAfter([&] { QTest::keyClick(checked, Qt::Key_Return); });
    EXPECT_EQ(message, QStringLiteral("Invalid value."));
    EXPECT_TRUE(moreInfo.startsWith(QStringLiteral("The number you entered, \"seven\", is not a valid value")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == checked; }));
}

TEST_F(ValidatedDialog, AcceptedTextAndOtherWindowsLetTheFieldGo)
{
    useMeasures(0, 72 * 12700);
    checked->setText(QStringLiteral("12 pt"));
    EXPECT_TRUE(dialog.textShouldEndEditing(checked));
    plain->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), plain);

    // The edit goes on when another window takes the keyboard.
    checked->setFocus(Qt::OtherFocusReason);
    checked->setText(QStringLiteral("100 pt"));
    EXPECT_FALSE(dialog.textShouldEndEditing(checked));
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // A field without a formatter always lets go.
    EXPECT_TRUE(dialog.textShouldEndEditing(plain));
}

TEST_F(ValidatedDialog, ANumberFieldNamesItsRangeOnlyWhenItHasBothEnds)
{
    struct Case {
        std::optional<double> minimum;
        std::optional<double> maximum;
        QString moreInfo;
    };
    const QString start = QStringLiteral("The number you entered, \"500\", is not a valid value for this field.");
    const Case cases[] = {
        {1.5, 100.0,
         start + QStringLiteral(" It may contain non-numeric characters or be out of range.\n\n"
                                "The allowed values for this field range from 1.5 to 100.")},
        {std::nullopt, 100.0, start},
        {1000.0, std::nullopt, start},
    };
    for (const Case &c : cases) {
        auto *formatter = new BWNumberFormatter(checked);
        formatter->setLocale(QLocale::c());
        formatter->setMinimum(c.minimum);
        formatter->setMaximum(c.maximum);
        checked->setValidator(formatter);
        checked->setFocus(Qt::OtherFocusReason);
        checked->setText(QStringLiteral("500"));
        const auto [message, moreInfo] = complaintAfter([&] { plain->setFocus(Qt::TabFocusReason); });
        EXPECT_EQ(moreInfo, c.moreInfo);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == checked; }));
    }
}

TEST_F(ValidatedDialog, AnErrorInAFieldWithAFormatterBecomesAComplaint)
{
    useMeasures(0, 72 * 12700);
    checked->setText(QStringLiteral("100 pt"));
    bool recovered = true;
    auto texts = complaintAfter([&] { recovered = dialog.presentError(QStringLiteral("Bad")); });
    EXPECT_FALSE(recovered);
    EXPECT_EQ(texts.first, QStringLiteral("Invalid value."));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == checked; }));

    // Elsewhere the error is shown as it is.
    checked->setText(QStringLiteral("12 pt"));
    plain->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), plain);
    texts = complaintAfter([&] { dialog.presentError(QStringLiteral("Could not apply the settings.")); });
    EXPECT_EQ(texts.first, QStringLiteral("Could not apply the settings."));
}
