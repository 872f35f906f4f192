/*
 * Turns an exception into what the user sees. Translate takes the error's text and either hands it
 * to the accounting branch, when it contains CTB_ONLINE, or fills the memo and the technical
 * record, logs both and runs the dialog modally. The constructor only builds the controls, so the
 * dialog has no message until Translate supplies one. The memo's text and sMensagemTecnica are the
 * state that Translate leaves behind for the copy action.
 */
#include "session/errordialog.h"

#include "framework/db/errors.h"
#include "framework/db/query.h"
#include "framework/forms/modal.h"
#include "session/inconsistency.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TF_Erro* F_Erro = nullptr;

Q_LOGGING_CATEGORY(logErro, "balancao.erro")

QString ErrorText(const std::exception& error)
{
    // The framework's own errors carry their message as a QString; other exceptions offer just the
    // bytes of what(), which are read as UTF-8.
    if (const auto* known = dynamic_cast<const Error*>(&error))
        return known->message();
    return QString::fromUtf8(error.what());
}

QString TechnicalText(const std::exception& error)
{
    // Same choice as in ErrorText, but a framework error gives its technical text here. For other
    // exceptions both functions return the same what() text.
    if (const auto* known = dynamic_cast<const Error*>(&error))
        return known->technicalText();
    return QString::fromUtf8(error.what());
}

TF_Erro::TF_Erro(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
    // Without a frame there is no title bar or system border, so the style sheet further down
    // draws the outline. Its selector names the class, which keeps the line off the child
    // controls.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setModal(true);
    resize(460, 220);
    setAutoFillBackground(true);
    QPalette background = palette();
    // The gradient runs over 220 pixels, the height given to resize above. If the dialog grows
    // taller, the rest is filled with the last colour, so change both numbers together.
    QLinearGradient gradient(0, 0, 0, 220);
    gradient.setColorAt(0, QColor(236, 242, 250));
    gradient.setColorAt(1, QColor(200, 214, 236));
    background.setBrush(QPalette::Window, gradient);
    setPalette(background);
    setStyleSheet(QStringLiteral("TF_Erro { border: 1px solid #0a246a; }"));

    icon_ = new QLabel(this);
    icon_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(48, 48));
    icon_->setAlignment(Qt::AlignTop);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setStyleSheet(QStringLiteral("QPlainTextEdit { color: navy; background: transparent; font-weight: bold; }"));
    // Makes the memo's context menu consist of the actions added to it below, in place of the
    // standard editing menu.
    Memo1->setContextMenuPolicy(Qt::ActionsContextMenu);

    Copiarinformaestcnicas1 = new QAction(QStringLiteral("Copiar informações técnicas"), this);
    Copiarinformaestcnicas1->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
    Fechar1 = new QAction(QStringLiteral("Fechar"), this);
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    // A shortcut works through the widgets its action is added to. Being on the memo, this one
    // lets Return close the dialog while the memo has the focus and the default button does not.
    Fechar1->setShortcut(QKeySequence(Qt::Key_Return));
    Memo1->addAction(Copiarinformaestcnicas1);
    Memo1->addAction(Fechar1);

    SpeedButton1 = new QPushButton(QStringLiteral("&OK"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setDefault(true);
    SpeedButton1->setFlat(true);

    auto* top = new QHBoxLayout;
    top->addWidget(icon_);
    top->addWidget(Memo1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(SpeedButton1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);

    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(Fechar1, &QAction::triggered, this, [this] { SpeedButton1Click(); });
    connect(Copiarinformaestcnicas1, &QAction::triggered, this, [this] { Copiarinformaestcnicas1Click(); });
}

void TF_Erro::SpeedButton1Click() { done(QDialog::Accepted); }

QString TF_Erro::MensagemExibida() const { return Memo1->toPlainText(); }

// Joins both texts under headings into one block for the clipboard. A shown text A and a technical
// text B give five parts: heading, A, an empty line, heading, B.
void TF_Erro::Copiarinformaestcnicas1Click()
{
    const QStringList lines{QStringLiteral("****** Mensagem Exibida ******"), Memo1->toPlainText(), QString(),
                            QStringLiteral("****** Mensagem Técnica ******"), sMensagemTecnica};
    QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
}

QString TF_Erro::TranslatedMessage(const QString& errorText)
{
    // The server knows the plain message for its own errors. When it cannot be asked (the
    // connection is gone, the transaction is aborted), the raw text is shown instead: asking
    // again through this dialog would never end.
    try {
        Query message;
        message.SetSQL(QStringLiteral(R"sql(SELECT pkg_erro.mensagem_erro(:texto) AS "MENSAGEM")sql"));
        message.SetParam(QStringLiteral("texto"), errorText);
        message.Open();
        return message.IsEmpty() ? QString() : message.AsString(QStringLiteral("MENSAGEM"));
    } catch (...) {
        // Catches everything, because an exception leaving here would end Translate before the
        // dialog is shown, and the user would not see the error at all.
        return errorText;
    }
}

// The accounting test comes first and returns early: in that case the memo and sMensagemTecnica
// keep their earlier contents and this dialog is not run.
void TF_Erro::Translate(QObject* /*sender*/, const std::exception& error)
{
    const QString text = ErrorText(error);
    if (text.contains(QStringLiteral("CTB_ONLINE"))) {
        RunAccountingBranch();
        return;
    }
    // Set before the modal run, since the copy action reads it while the dialog is open.
    sMensagemTecnica = TechnicalText(error);
    // A lost session is told in the module's own words, whole; the session just opened again
    // is not asked to reword them.
    Memo1->setPlainText(dynamic_cast<const ConnectionLostError*>(&error) ? text : TranslatedMessage(text));
    // What the user is shown, with the detail support needs to find its cause.
    qCWarning(logErro).noquote() << QStringLiteral("error dialog: %1\n%2").arg(MensagemExibida(), sMensagemTecnica);
    ExecModal(*this);
}

// Has the server record the inconsistencies, lists them if there are any, then empties the record
// so that the next failure does not show old rows. If the recording call itself throws, the error
// goes to the caller and nothing is cleared.
void TF_Erro::RunAccountingBranch()
{
    Query block;
    block.SetSQL(QStringLiteral("CALL pkg_inconsistencia_contabil.grava_inconsistencia()"));
    block.ExecSQL();

    // Shared by the normal and the failing path, so the record is emptied however the list ends.
    auto clear = [] {
        Query reset;
        reset.SetSQL(QStringLiteral(
            "DO $$BEGIN CALL pkg_inconsistencia_contabil.zera_inconsistencia(); "
            "DELETE FROM zanto_fis.inconsistencia_contabilizacao; END$$"));
        reset.ExecSQL();
    };
    try {
        TF_ProcessarContabilizacaoInconsistencia form;
        // The form's constructor only sets the SQL. The rows are read here, after the server has
        // recorded them.
        form.Q_Inconsistencia->Close();
        form.Q_Inconsistencia->Open();
        if (!form.Q_Inconsistencia->IsEmpty())
            ExecModal(form);
    } catch (...) {
        clear();
        // Passes the original exception on once the record is emptied.
        throw;
    }
    clear();
}
