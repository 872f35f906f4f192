#pragma once
// The error dialog: every error that escapes a form's slot ends here. It shows the server's
// translation of the error text, keeps the raw text to copy, and sends accounting-posting
// failures to the list of accounting inconsistencies instead.
#include <QDialog>
#include <exception>

class QAction;
class QPlainTextEdit;
class QPushButton;
class QLabel;

class TF_Erro : public QDialog {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* parent = nullptr);

    // The handler installed by DBSync for every error that reaches a guarded slot.
    void Translate(QObject* sender, const std::exception& error);

    void SpeedButton1Click();
    void Copiarinformaestcnicas1Click();

    // The text shown and the technical text of the last error (after Translate prepared them).
    QString MensagemExibida() const;
    QString sMensagemTecnica;

    QPlainTextEdit* Memo1;
    QPushButton* SpeedButton1;
    QAction* Copiarinformaestcnicas1;
    QAction* Fechar1;

private:
    void RunAccountingBranch();
    QString TranslatedMessage(const QString& errorText);
    QLabel* icon_;
};

extern TF_Erro* F_Erro;

// The text an error carries for the user and for the technical record.
QString ErrorText(const std::exception& error);
QString TechnicalText(const std::exception& error);
