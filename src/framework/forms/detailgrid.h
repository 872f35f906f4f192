#pragma once
// TF_DetailGrid5: the base of forms that show and edit one row of a list. A list opens it
// with NovoRegistro / AlteraRegistro / ConsultaRegistro on its own main query, or deletes
// the current row with ExcluiRegistro without showing it. Saving and deleting run in one
// transaction of the shared connection. A user without the right to change rows sees the
// row with the form's actions switched off (the read-only switch), until the next
// NovoRegistro gives the saved states back.
#include "framework/forms/closingdialog.h"
#include <QHash>
#include <QList>
#include <QPointer>
#include <exception>
#include <functional>

class FormToolBar;
class KeyPreview;
class Query;
class QMenu;
class TMenuItem;
class TSpeedButton;

// One saved control state of the read-only switch.
struct TSavedObject {
    QPointer<QObject> SavedObject;
    QString SavedClass;  // "TSpeedButton", "TMenuItem" or "BandedGrid"
    bool Enabled = false;
    bool ReadOnly = false;
    std::function<void(QObject* Sender)> OnShow;  // entry 0 only
};

class TF_DetailGrid5 : public ClosingDialog {
    Q_OBJECT
public:
    explicit TF_DetailGrid5(QWidget* parent = nullptr);
    ~TF_DetailGrid5() override;

    TSpeedButton *B_Novo, *B_Grava, *B_Sair;
    QMenu *PopupMenu1, *PopupMenu2;
    TMenuItem *Novo1, *Grava1, *Sair1, *Adiciona1, *Modifica1, *Exclui1;

    Query* MainTable = nullptr;  // the list's own query, not a copy
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    QWidget* FirstTabField = nullptr;
    // Called inside the save (false) and delete (true) transactions, after the changes reached
    // the database and before the commit.
    std::function<void(bool)> OnCommit;
    // The form's show handler (FormShow by default); the read-only switch takes it away.
    std::function<void(QObject* Sender)> OnShow;
    // The question asked when a save finds the row changed by another station since it was
    // read (a list sets the words for its rows). Yes reloads the row from the server; No keeps
    // the values on the screen.
    QString TextoRegistroAlterado;

    FormToolBar* ToolBar() const { return toolBar_; }
    QWidget* ClientArea() const { return client_; }

    // --- entry operations
    void NovoRegistro(Query& MTable);
    void AlteraRegistro(Query& MTable);
    void ConsultaRegistro(Query& MTable);
    void ExcluiRegistro(Query& MTable, bool Pergunta, int Retorno);

    // --- row operations
    virtual void Novo();
    virtual void Altera();
    virtual void Grava();
    virtual void Cancela();
    virtual void ExecutaOnExit();
    virtual void CliqueTitulo(const QString& fieldName);
    // Drops the cached changes and reads the current row again from the server (by the value
    // of the query's first field, its key), leaving it in edit; a row no longer in the list is
    // said so and the form closes.
    virtual void RecarregarRegistro();

    // The exit handler of a field that edits the row: it runs when the field loses the focus,
    // and once before every save. A handler that raises keeps the focus in the field.
    void SetOnExit(QWidget* field, std::function<void(QWidget* Sender)> handler);

    // --- handlers (a derived form calls the base first)
    virtual void FormCreate();
    virtual void FormShow();
    virtual void FormActivate();
    virtual void FormClose(bool& CanClose);
    virtual void FormKeyPress(QWidget* control, QChar& Key);
    virtual void B_NovoClick();
    virtual void B_GravaClick();
    virtual void B_SairClick();
    virtual void Novo1Click();
    virtual void Grava1Click();
    virtual void Sair1Click();

    // The saved control states (entry 0: the show handler).
    int SavedObjectsCount() const { return SavedObjectsCount_; }
    const QList<TSavedObject>& SavedObjects() const { return SavedObjects_; }
    bool SaveObjectsNow() const { return SaveObjectsNow_; }

protected:
    // The form's own statements of a save (false) or a delete (true): run in the same
    // transaction, before the record set's changes are posted and written, so that the server
    // finds what they declare when the row is written.
    virtual void GravarNaTransacao(bool deleting) { (void)deleting; }

    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

protected:

private:
    // The failure of a save or delete as the operator is to see it: a lost session (reopened
    // when it can be) or a lock held by another station in plain words, anything else as is.
    [[noreturn]] static void rethrowSaveFailure(std::exception_ptr failure);
    // Applies `change` and the after-save steps in one transaction; on a failure rolls back,
    // runs `restore`, then hands the failure to `failed`, which throws.
    void ApplyInTransaction(bool deleting, const std::function<void()>& change, const std::function<void()>& restore,
                            const std::function<void(std::exception_ptr)>& failed);
    void readPermissions();
    void restoreSavedStates();
    void cancelOpenRow();
    QString text(const char* key) const;

    QList<TSavedObject> SavedObjects_;
    int SavedObjectsCount_ = 0;
    bool SaveObjectsNow_ = false;
    bool closing_ = false;
    bool saveFailed_ = false;  // the last save of this opening failed: closing always asks
    QHash<QWidget*, std::function<void(QWidget*)>> exitHandlers_;
    FormToolBar* toolBar_;
    QWidget* client_;
    KeyPreview* keyPreview_;
};
