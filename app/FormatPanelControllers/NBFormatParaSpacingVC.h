#pragma once

#include "FormatPanelControllers/NBFormatTextBaseVC.h"

#include <array>

class NBSlider;
class QButtonGroup;
class QLabel;
class QLineEdit;

// The alignment, indents and spacing of the selected paragraphs.
//
// The first-line and left indents keep each other possible: a hanging first
// line never reaches past the left margin. A change of one that pushes the
// other remembers the other's value (for the whole process), so that within
// the same drag it comes back once there is room again; the remembered value
// is forgotten when the queued indent-limit check runs, after the drag.
// Indents that leave less than half an inch for text are reset and reported.
class NBFormatParaSpacingVC : public NBFormatTextBaseVC
{
    Q_OBJECT

public:
    // The measure pairs, in the order of the panel.
    enum PairIndex { kFirstIndent, kLeftIndent, kRightIndent, kLineHeight, kBefore, kAfter, kMultiple, kPairCount };

    using NBFormatTextBaseVC::NBFormatTextBaseVC;

    void selectionChanged(const platform::Notification *notice) override;
    void unitsChanged(const platform::Notification &notice) override;
    void setAlignment(int code);
    // A value given in the pair's field or slider.
    void setMeasureFromControl(PairIndex index, QWidget *sender);
    void setHeightMode(int mode);
    // The queued check that the indents leave room for text.
    void enforceLimits(const QString &key);

    QLineEdit *field(PairIndex index) const { return m_pairs[index].field; }
    NBSlider *slider(PairIndex index) const { return m_pairs[index].slider; }
    QButtonGroup *alignmentControl() const { return m_alignmentControl; }
    QButtonGroup *lineHeightOption() const { return m_lineHeightOption; }
    QLabel *listCautionImage() const { return m_listCautionImage; }

protected:
    QWidget *loadView() override;
    void awakeFromNib() override;

private:
    struct Pair
    {
        const char *key;
        QLineEdit *field;
        NBSlider *slider;
        int32_t emuPerStep;  // of the slider: a point, or a tenth for the multiple
    };
    void show(const Pair &pair, measure value);
    measure readFrom(const Pair &pair, QWidget *sender) const;
    void applyShown(PairIndex index, measure value);
    // The first-line indent follows a change of the left indent, and the
    // other way round.
    void keepIndentsPossible(PairIndex changed, measure value);
    void showLineHeight(const QVariant &stored);

    std::array<Pair, kPairCount> m_pairs{};
    QButtonGroup *m_alignmentControl = nullptr;
    QButtonGroup *m_lineHeightOption = nullptr;
    QLabel *m_listCautionImage = nullptr;
};
