#include "screens/loginordemcompra.h"

#include "framework/db/query.h"
#include "framework/forms/guard.h"
#include "framework/forms/prompt.h"
#include "framework/forms/toolbar.h"
#include "session/utils.h"

#include <QAtomicInt>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace {
QString novoNomeConexao()
{
    static QAtomicInt contador;
    return QStringLiteral("Database_Login.%1").arg(contador.fetchAndAddRelaxed(1) + 1);
}

const QString SenhaNaoCombina = QStringLiteral("Senha e usuário não combinam !");
}

QString TF_LoginOrdemCompra::NomeNoServidor(const QString& digitado) { return digitado.toLower(); }

TF_LoginOrdemCompra::TF_LoginOrdemCompra(QWidget* parent)
    : TCF_Login(parent), nomeConexao_(novoNomeConexao())
{
    setObjectName(QStringLiteral("F_LoginOrdemCompra"));
    connect(B_Ok, &QAbstractButton::clicked, this, GuardedSlot([this] { B_OkClick(); }));
    connect(B_Cancel, &QAbstractButton::clicked, this, GuardedSlot([this] { B_CancelClick(); }));
    connect(Ok1, &QAction::triggered, this, GuardedSlot([this] { B_OkClick(); }));
    connect(Cancel1, &QAction::triggered, this, GuardedSlot([this] { B_CancelClick(); }));
}

TF_LoginOrdemCompra::~TF_LoginOrdemCompra() { fecharConexao(); }

SharedConnection* TF_LoginOrdemCompra::ConexaoVerificacao()
{
    return verificacao_.Bound() && verificacao_.Connected() ? &verificacao_ : nullptr;
}

QSqlDatabase TF_LoginOrdemCompra::Database_Login() const
{
    return QSqlDatabase::contains(nomeConexao_) ? QSqlDatabase::database(nomeConexao_, false)
                                                : QSqlDatabase();
}

void TF_LoginOrdemCompra::fecharConexao()
{
    verificacao_.Unbind();
    if (QSqlDatabase::contains(nomeConexao_)) {
        QSqlDatabase::database(nomeConexao_, false).close();
        QSqlDatabase::removeDatabase(nomeConexao_);
    }
}

bool TF_LoginOrdemCompra::abrirConexao(const QString& usuario, const QString& senha)
{
    // An empty name or password would let the client library fall back to a stored password
    // (PGPASSWORD, the password file): such a try fails without connecting.
    if (usuario.isEmpty() || senha.isEmpty())
        return false;
    try {
        // The same server and database as the module's connection, as the typed user.
        const QSqlDatabase principal = Database1().Handle();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), nomeConexao_);
        db.setHostName(principal.hostName());
        if (principal.port() > 0)
            db.setPort(principal.port());
        db.setDatabaseName(principal.databaseName());
        QString opcoes = principal.connectOptions();
        if (!opcoes.contains(QStringLiteral("connect_timeout")))
            opcoes += (opcoes.isEmpty() ? QString() : QStringLiteral(";")) + QStringLiteral("connect_timeout=10");
        db.setConnectOptions(opcoes);
        db.setUserName(usuario);
        db.setPassword(senha);
        const bool aberta = db.open();
        db.setPassword(QString());  // kept only for the attempt
        if (!aberta)
            return false;
        verificacao_.Bind(db);
        return true;
    } catch (...) {
        return false;
    }
}

bool TF_LoginOrdemCompra::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate)
        Guard([this] { FormActivate(); });
    return TCF_Login::event(e);
}

void TF_LoginOrdemCompra::keyPressEvent(QKeyEvent* e)
{
    bool tomou = false;
    Guard([&] { tomou = FormKeyDown(e->key()); });
    if (tomou)
        e->accept();
    else
        TCF_Login::keyPressEvent(e);
}

bool TF_LoginOrdemCompra::FormKeyDown(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        B_OkClick();
        return true;
    }
    if (key == Qt::Key_Escape) {
        B_CancelClick();
        return true;
    }
    return false;
}

void TF_LoginOrdemCompra::FormActivate()
{
    Edit1->setText(UsuarioAtual());
    Edit2->setFocus();
}

void TF_LoginOrdemCompra::B_OkClick()
{
    // Step 1: a fresh attempt; any error of the attempt counts as a failed login.
    fecharConexao();
    // The server folds role names to lower case: a name typed in capitals is that role.
    const bool aberta = abrirConexao(NomeNoServidor(Edit1->text()), Edit2->text().toLower());
    if (!aberta) {
        fecharConexao();
        conectou = false;
        current_user.clear();
        usuario_conectado.clear();
        // The wrong password never stays for the next try (nor on the screen while the
        // message is read).
        Edit2->clear();
        ShowError(SenhaNaoCombina);
        // The activation that follows the message proposes the current user again.
        FormActivate();
        Edit2->setFocus();
        return;
    }
    conectou = true;
    current_user = Edit1->text();
    usuario_conectado = NomeNoServidor(Edit1->text());
    Query q;
    q.SetSQL(QStringList{QStringLiteral("SELECT CAST(oid AS bigint) AS id FROM pg_catalog.pg_roles"),
                         QStringLiteral("WHERE  rolname = :usuario ")});
    q.SetParam(QStringLiteral("usuario"), current_user);
    q.Open();
    codigo_user = q.IsEmpty() ? 0 : static_cast<int>(q.AsInteger(QStringLiteral("id")));
    accept();
}

void TF_LoginOrdemCompra::B_CancelClick()
{
    fecharConexao();
    conectou = false;
    reject();
}
