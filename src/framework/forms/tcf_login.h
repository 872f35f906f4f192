#pragma once
// TCF_Login: the layout of the login dialogs (caption "Login", centred on the screen): a
// picture, the user name and password fields, "&OK" and "&Cancel" on the toolbar and the
// context menu with Enter and Esc. It has no behaviour of its own: a derived dialog connects
// the buttons and menu items. The password field shows "*" and turns every letter typed into
// lower case.
#include "framework/forms/globalform.h"

class QLabel;
class QLineEdit;
class QMenu;
class TMenuItem;
class TSpeedButton;

class TCF_Login : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TCF_Login(QWidget* parent = nullptr);

    QLabel* Image1;
    QLabel *Label1, *Label2, *Label3;
    QLineEdit *Edit1, *Edit2;
    TSpeedButton *B_Ok, *B_Cancel;
    QMenu* PopupMenu1;
    TMenuItem *Ok1, *Cancel1;
};
