#pragma once
// TNumEdit: a numeric edit field. Focused it shows the value in fixed notation with
// `Decimals` decimals; unfocused it shows it grouped by thousands (when ShowSeparator).
// Typing follows NumEditType; leaving it checks the range.
#include <QLineEdit>
#include <functional>

class TNumEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TNumEdit(QWidget* parent = nullptr);

    double Value() const;
    void SetValue(double value);
    int Decimals() const { return decimals_; }
    void SetDecimals(int decimals);
    bool ShowSeparator() const { return showSeparator_; }
    void SetShowSeparator(bool on);
    double MinValue = 0;
    double MaxValue = 0;
    // Called when the box is left with a value out of range (else a beep); the focus stays.
    std::function<void(TNumEdit&)> OnOutOfRange;
    // The box's exit handler: runs when the box is left with a value in range.
    std::function<void(TNumEdit&)> OnExit;

    // The range check of leaving the box; false (after the out-of-range reaction) when the
    // value lies outside a range that is set.
    bool CheckRange();
    // Leaving the box as the Enter key of a form does it: range check, then the exit handler.
    bool Leave();

    QChar DecimalSeparator() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void reformat();
    int decimals_ = 2;
    bool showSeparator_ = true;
    bool leaving_ = false;
    bool focusByMouse_ = false;
};
