#pragma once
// A date-time editor that can be empty: the empty state shows a blank field and reads as a
// null QDateTime. Delete or Backspace with the whole text selected empties it; typing or
// stepping into an empty editor starts from today. It shows and takes the date and the time
// ("dd/MM/yyyy HH:mm"), or the date alone where only a day is asked for (a range of days).
#include <QDateTimeEdit>

class DateEdit : public QDateTimeEdit {
    Q_OBJECT
public:
    enum class Formato { DataHora, Data };
    explicit DateEdit(QWidget* parent = nullptr, Formato formato = Formato::DataHora);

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
