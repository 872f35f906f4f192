#pragma once
// The weighing list window.
#include <QWidget>

class TF_Balanca : public QWidget {
    Q_OBJECT
public:
    explicit TF_Balanca(QWidget* parent = nullptr);
};
