#pragma once
// TF_Global_Form5: the toolbar look and nothing else. Derived forms put their controls into
// ClientArea() and their buttons into the toolbar.
#include <QDialog>

class FormToolBar;
class QVBoxLayout;

class TF_Global_Form5 : public QDialog {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget* parent = nullptr);

    FormToolBar* ToolBar() const { return toolBar_; }
    QWidget* ClientArea() const { return client_; }

protected:
    // Centres the form on the screen it opens on.
    void showEvent(QShowEvent* event) override;

private:
    FormToolBar* toolBar_;
    QWidget* client_;
    bool centred_ = false;
};

// The frame every framework form shares: the toolbar on top, the client area below.
// Returns the client area.
QWidget* SetUpFormFrame(QDialog* form, FormToolBar*& toolBar);
// Centres a top-level form on its screen.
void CentreOnScreen(QWidget* form);
