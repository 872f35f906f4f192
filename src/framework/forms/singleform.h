#pragma once
// TF_Single_Form5: the simple dialog base. Adds `B_Sair` with its menu item `Sair1` (Esc),
// a sizeable border, and the Enter handling (key preview on).
#include "framework/forms/globalform.h"

class KeyPreview;
class QMenu;
class TMenuItem;
class TSpeedButton;

class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget* parent = nullptr);

    TSpeedButton* B_Sair = nullptr;
    QMenu* PopupMenu3 = nullptr;
    TMenuItem* Sair1 = nullptr;

    void SetKeyPreview(bool on);

    virtual void FormCreate();
    virtual void B_SairClick();
    virtual void Sair1Click();
    // Enter: next control, next grid column with wrap-around; a multi-line field keeps it.
    virtual void FormKeyPress(QWidget* control, QChar& Key);

private:
    KeyPreview* keyPreview_;
};
