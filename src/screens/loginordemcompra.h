#pragma once
// TF_LoginOrdemCompra: the supervisor login. It proves only that the person knows the
// password of a database account: the typed user name and password open a second, separate
// connection to the same server and database as the module's connection. Whether that user
// may do what the caller wants is the caller's decision, from the name typed in Edit1.
//
// The verification connection stays open until the dialog is released; while it is open the
// caller can run statements on it as that user (ConexaoVerificacao). The password is never
// kept beyond the attempt, logged or shown.
#include "framework/db/connection.h"
#include "framework/forms/tcf_login.h"

#include <QSqlDatabase>
#include <QString>

class TF_LoginOrdemCompra : public TCF_Login {
    Q_OBJECT
public:
    explicit TF_LoginOrdemCompra(QWidget* parent = nullptr);
    ~TF_LoginOrdemCompra() override;

    // --- what the caller reads after the dialog closed
    bool conectou = false;
    QString current_user;  // the user name as typed, on success; empty after a failed try
    int codigo_user = 0;   // the role's oid, 0 when no role has exactly that name
    // The login role as the server knows it (lower case), on success; empty otherwise. Look-ups
    // by login name (the employee's rights) use this one.
    QString usuario_conectado;

    // A typed user name as a role name of the server.
    static QString NomeNoServidor(const QString& digitado);

    // The open verification connection (the typed user's own session), or nullptr when the
    // login did not succeed.
    SharedConnection* ConexaoVerificacao();
    // Its connection handle (invalid when closed).
    QSqlDatabase Database_Login() const;

    // --- handlers
    virtual void FormActivate();
    virtual void B_OkClick();
    virtual void B_CancelClick();
    // Enter acts as B_Ok, Esc as B_Cancel; true when the key was taken.
    virtual bool FormKeyDown(int key);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fecharConexao();
    bool abrirConexao(const QString& usuario, const QString& senha);

    QString nomeConexao_;
    SharedConnection verificacao_;
};
