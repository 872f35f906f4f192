#pragma once
// A date-time editor that can be empty: the empty state shows a blank field and reads as a
// null QDateTime. Delete or Backspace with the whole text selected empties it; typing or
// stepping into an empty editor starts from today.
#include <QDateTimeEdit>

class DateEdit : public QDateTimeEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);

    QDateTime Value() const;               // null when empty
    void SetValue(const QDateTime& value); // a null value empties the editor
    bool IsEmpty() const;
    void Clear();

signals:
    void ValueChanged(const QDateTime& value);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void stepBy(int steps) override;

private:
    static QDateTime EmptyMark();
};
