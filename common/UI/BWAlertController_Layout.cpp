#include "BWAlertController.h"

#include "bwBundle.h"
#include "bwKernelGraphics.h"
#include "bwLog.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

#include <cmath>

// The alert window as it is designed, before its texts are known: the window
// then grows or shrinks below the informative text by what the texts need.

namespace {

constexpr int kWindowWidth = 460;
constexpr int kMargin = 20;
constexpr int kIconSize = 32;
constexpr int kTextLeft = kMargin + kIconSize + 16;
constexpr int kTextWidth = kWindowWidth - kTextLeft - kMargin;
constexpr int kButtonMinimumWidth = 88;
constexpr int kButtonSpacing = 8;
// Vertical gaps: message to informative text, informative text to check box
// (also to the buttons without a check box), check box to buttons.
constexpr int kMessageGap = 8;
constexpr int kInfoGap = 12;
constexpr int kBoxGap = 16;
// Off screen, where a button that must still answer its key waits.
constexpr int kOutOfSight = -10000;

QString ButtonText(const QString &title)
{
    // A button would read "&" as the mark of its shortcut letter.
    QString text = title;
    return text.replace(u'&', QLatin1String("&&"));
}

void MoveDown(QWidget *widget, int distance)
{
    widget->move(widget->x(), widget->y() + distance);
}

} // namespace

void BWAlertController::buildWindow()
{
    setWindowTitle(appName());
    setFocusPolicy(Qt::StrongFocus);
    const QFont systemFont = SystemUIFont();
    // The message stands out from the informative text below it.
    QFont messageFont = systemFont;
    messageFont.setBold(true);
    if (systemFont.pointSizeF() > 0)
        messageFont.setPointSizeF(systemFont.pointSizeF() + 1.0);
    const int lineHeight = int(std::ceil(QFontMetricsF(systemFont).lineSpacing()));
    const int messageLineHeight = int(std::ceil(QFontMetricsF(messageFont).lineSpacing()));

    m_iconView = new QLabel(this);
    const QIcon icon = QApplication::windowIcon().isNull()
                           ? style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, this)
                           : QApplication::windowIcon();
    m_iconView->setPixmap(icon.pixmap(kIconSize, kIconSize));
    m_iconView->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_iconView->setGeometry(kMargin, kMargin, kIconSize, kIconSize);

    // The message: a read-only text of two lines, scrolled when longer.
    m_messageField = new QPlainTextEdit(this);
    m_messageField->setReadOnly(true);
    m_messageField->setFocusPolicy(Qt::NoFocus);
    m_messageField->setFrameShape(QFrame::NoFrame);
    m_messageField->setFont(messageFont);
    m_messageField->document()->setDocumentMargin(0);
    m_messageField->viewport()->setAutoFillBackground(false);
    m_messageField->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_messageField->setGeometry(kTextLeft, kMargin, kTextWidth, 2 * messageLineHeight + 2);

    // The informative text: one line as designed, as many as it needs when shown.
    m_infoField = new QLabel(this);
    m_infoField->setFont(systemFont);
    m_infoField->setWordWrap(true);
    m_infoField->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_infoField->setContentsMargins(2, 0, 2, 0);
    m_infoField->setTextFormat(Qt::PlainText);
    m_infoField->setGeometry(kTextLeft, m_messageField->geometry().bottom() + 1 + kMessageGap, kTextWidth,
                             lineHeight + 2);

    m_suppressionButton = new QCheckBox(tr("Don't ask again"), this);
    m_suppressionButton->setFocusPolicy(Qt::NoFocus);
    m_suppressionButton->setFont(systemFont);
    m_suppressionButton->setGeometry(kTextLeft, m_infoField->geometry().bottom() + 1 + kInfoGap, kTextWidth,
                                     m_suppressionButton->sizeHint().height());

    const int buttonTop = m_suppressionButton->geometry().bottom() + 1 + kBoxGap;
    for (QPushButton **button : {&m_button1, &m_button2, &m_button3}) {
        *button = new QPushButton(this);
        (*button)->setFocusPolicy(Qt::NoFocus);
        (*button)->setFont(systemFont);
        (*button)->setAutoDefault(false);
        QPushButton *pressed = *button;
        connect(pressed, &QPushButton::clicked, this, [this, pressed] { closeAlert(pressed); });
    }
    m_button1->setText(tr("OK"));
    m_button1->setDefault(true);
    const int buttonHeight = m_button1->sizeHint().height();
    for (QPushButton *button : {m_button1, m_button2, m_button3})
        button->setGeometry(0, buttonTop, kButtonMinimumWidth, buttonHeight);
    resize(kWindowWidth, buttonTop + buttonHeight + kMargin);
}

void BWAlertController::fitToTexts()
{
    m_messageField->setPlainText(m_message);

    int shift = 0;
    if (m_moreInfo.isEmpty()) {
        m_infoField->hide();
        shift = -(m_infoField->height() + kInfoGap);
    } else {
        // Measured as the field wraps it: its width less its margins, any height.
        const QRectF measured = QFontMetricsF(SystemUIFont()).boundingRect(
            QRectF(0, 0, m_infoField->width() - 4, 1.0e6), Qt::TextWordWrap, m_moreInfo);
        const int height = int(std::ceil(measured.height())) + 2;
        shift = height - m_infoField->height();
        m_infoField->resize(m_infoField->width(), height);
        m_infoField->setText(m_moreInfo);
    }

    if (m_suppressPtr) {
        MoveDown(m_suppressionButton, shift);
        if (m_buttonStrings.size() <= 1)
            m_suppressionButton->setText(tr("Don't show this message again"));
    } else {
        m_suppressionButton->hide();
        shift -= m_suppressionButton->height() + kInfoGap;
    }

    if (m_buttonStrings.size() > 3) {
        BW_ASSERT_FAILED("Only 3 buttons allowed");
        m_buttonStrings = m_buttonStrings.mid(0, 3);
    }
    MoveDown(m_button1, shift);
    if (!m_buttonStrings.isEmpty())
        m_button1->setText(ButtonText(m_buttonStrings.at(0)));
    if (m_buttonStrings.size() >= 2) {
        MoveDown(m_button2, shift);
        m_button2->setText(ButtonText(m_buttonStrings.at(1)));
    } else {
        // Out of sight, not hidden: Escape still answers its tag.
        m_button2->move(m_button2->x(), kOutOfSight);
    }
    if (m_buttonStrings.size() >= 3) {
        MoveDown(m_button3, shift);
        m_button3->setText(ButtonText(m_buttonStrings.at(2)));
    } else {
        m_button3->hide();
        m_button3->move(m_button3->x(), kOutOfSight);
    }
    placeButtons();
    setFixedSize(width(), height() + shift);
}

// The first button at the right, the second to its left, the third at the left
// of the text column; each as wide as its title needs.
void BWAlertController::placeButtons()
{
    int right = kWindowWidth - kMargin;
    for (QPushButton *button : {m_button1, m_button2}) {
        const int width = std::max(kButtonMinimumWidth, button->sizeHint().width());
        button->setGeometry(right - width, button->y(), width, button->height());
        right -= width + kButtonSpacing;
    }
    m_button3->resize(std::max(kButtonMinimumWidth, m_button3->sizeHint().width()), m_button3->height());
    m_button3->move(kTextLeft, m_button3->y());
}
