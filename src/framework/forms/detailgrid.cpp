/*
 * Edits one row of a caller's query in a modal form. NovoRegistro, AlteraRegistro and
 * ConsultaRegistro set MainTable, prepare the row or the controls and run the form; ExcluiRegistro
 * works without showing it. Saves and deletions go through ApplyInTransaction, which commits, or
 * rolls back and reports by exception. Closing runs through closeEvent and FormClose, which may
 * ask to save. An exception from a field's exit handler or from Grava stops the steps after it, so
 * the form stays open with its values.
 */
#include "framework/forms/detailgrid.h"

#include "framework/db/connection.h"
#include "framework/db/errors.h"
#include "framework/db/markers.h"
#include "framework/db/query.h"
#include "framework/db/registroalterado.h"
#include "framework/forms/formkeys.h"
#include "framework/forms/formpermissions.h"
#include "framework/forms/formtexts.h"
#include "framework/forms/globalform.h"
#include "framework/forms/guard.h"
#include "framework/forms/language.h"
#include "framework/forms/modal.h"
#include "framework/forms/prompt.h"
#include "framework/forms/toolbar.h"
#include "framework/widgets/bandedgrid.h"

#include <QCloseEvent>
#include <exception>
#include <QFocusEvent>
#include <QMenu>

TF_DetailGrid5::TF_DetailGrid5(QWidget* parent) : ClosingDialog(parent)
{
    setObjectName(QStringLiteral("F_DetailGrid5"));
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    client_ = SetUpFormFrame(this, toolBar_);
    const FormTexts& t = DetailGridTexts();
    auto button = [&](const char* name, Glyph glyph) {
        return toolBar_->AddButton(QString::fromLatin1(name), t.Caption(QString::fromLatin1(name), 1),
                                   t.Hint(QString::fromLatin1(name), 1), glyph);
    };
    toolBar_->AddGap(QStringLiteral("Template_Separator1"), 5);
    B_Novo = button("B_Novo", Glyph::Novo);
    B_Grava = button("B_Grava", Glyph::Grava);
    toolBar_->AddDivider(QStringLiteral("Template_Separator2"));
    B_Sair = button("B_Sair", Glyph::Sair);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Novo1 = AddMenuItem(this, PopupMenu1, QStringLiteral("Novo1"), t.Caption(QStringLiteral("Novo1"), 1),
                        QKeySequence(Qt::Key_Insert));
    Grava1 = AddMenuItem(this, PopupMenu1, QStringLiteral("Grava1"), t.Caption(QStringLiteral("Grava1"), 1),
                         QKeySequence(Qt::CTRL | Qt::Key_S));
    PopupMenu1->addSeparator();
    Sair1 = AddMenuItem(this, PopupMenu1, QStringLiteral("Sair1"), t.Caption(QStringLiteral("Sair1"), 1),
                        QKeySequence(Qt::Key_Escape));
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(mapToGlobal(pos)); });

    // For grids inside derived forms: the menu is theirs to attach; its shortcuts work where
    // it is attached.
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    auto gridItem = [&](const char* name, const QKeySequence& key) {
        auto* item = new TMenuItem(this);
        item->setObjectName(QString::fromLatin1(name));
        item->setText(t.Caption(QString::fromLatin1(name), 1));
        item->setShortcut(key);
        item->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        PopupMenu2->addAction(item);
        return item;
    };
    Adiciona1 = gridItem("Adiciona1", QKeySequence(Qt::Key_Insert));
    Modifica1 = gridItem("Modifica1", QKeySequence(Qt::Key_Return));
    Exclui1 = gridItem("Exclui1", QKeySequence(Qt::CTRL | Qt::Key_Delete));

    connect(B_Novo, &QAbstractButton::clicked, this, GuardedSlot([this] { B_NovoClick(); }));
    connect(B_Grava, &QAbstractButton::clicked, this, GuardedSlot([this] { B_GravaClick(); }));
    connect(B_Sair, &QAbstractButton::clicked, this, GuardedSlot([this] { B_SairClick(); }));
    connect(Novo1, &QAction::triggered, this, GuardedSlot([this] { Novo1Click(); }));
    connect(Grava1, &QAction::triggered, this, GuardedSlot([this] { Grava1Click(); }));
    connect(Sair1, &QAction::triggered, this, GuardedSlot([this] { Sair1Click(); }));

    keyPreview_ = new KeyPreview(this, [this](QWidget* control, QChar& key) {
        // A failed handler swallows the key, so the control does not act on it as well.
        if (!Guard([&] { FormKeyPress(control, key); }))
            key = QChar();
    });
    auto& dispatcher = LanguageDispatcher();
    connect(&dispatcher, &TsiLangDispatcher::LanguageChanged, this,
            [this](int language) { DetailGridTexts().Apply(this, language); });
    // LanguageChanged reports later changes only; the language already active has to be applied
    // here.
    DetailGridTexts().Apply(this, dispatcher.ActiveLanguage());

    // Entry 0 exists from the start, so AlteraRegistro may read it before any state was saved.
    SavedObjects_.append(TSavedObject{});  // entry 0: the show handler
    FormCreate();
}

TF_DetailGrid5::~TF_DetailGrid5()
{
    // The fields die after this form's members (with the base widget): their farewell must
    // not reach the handler table any more.
    for (auto it = exitHandlers_.cbegin(); it != exitHandlers_.cend(); ++it)
        disconnect(it.key(), &QObject::destroyed, this, nullptr);
    exitHandlers_.clear();  // no exit handler runs while the form is taken apart
}

QString TF_DetailGrid5::text(const char* key) const
{
    return DetailGridTexts().Keyed(QString::fromLatin1(key),
                                   LanguageDispatcher().ActiveLanguage());
}

// ------------------------------------------------------------------ handlers

void TF_DetailGrid5::FormCreate()
{
    // An empty function rather than none, because ApplyInTransaction calls OnCommit without
    // testing it.
    OnCommit = [](bool) {};
    OnShow = [this](QObject*) { FormShow(); };
    // May be null while no control has the focus; FormShow tests it before use.
    FirstTabField = focusWidget();
}

void TF_DetailGrid5::FormShow()
{
    if (FirstTabField && FirstTabField->isEnabled() && FirstTabField->focusPolicy() != Qt::NoFocus)
        FirstTabField->setFocus(Qt::OtherFocusReason);
}

bool TF_DetailGrid5::event(QEvent* e)
{
    // Guarded because Qt does not support exceptions that leave an event handler.
    if (e->type() == QEvent::WindowActivate)
        Guard([this] { FormActivate(); });
    return QDialog::event(e);
}

void TF_DetailGrid5::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Lets exit handlers run again after an earlier closing of the same form.
    closing_ = false;
    // A spontaneous show comes from the window system, such as restoring a minimised window, and
    // must not start the form's show handling again.
    if (!e->spontaneous() && OnShow)
        Guard([this] { OnShow(this); });
}

void TF_DetailGrid5::FormActivate()
{
    // Set by AlteraRegistro when updates are not permitted and cleared below, so the controls are
    // switched off once per opening and not at each activation.
    if (!SaveObjectsNow_)
        return;
    raise();
    // A read-only run whose states were never given back (a second read-only opening in a
    // row) gives them back first: saving the switched-off states over them would leave every
    // action off for good.
    if (SavedObjectsCount_ > 0)
        restoreSavedStates();
    // The states are saved as they are now; entry 0 keeps the show handler.
    SavedObjects_.resize(1);
    SavedObjects_[0] = TSavedObject{};
    SavedObjects_[0].SavedObject = this;
    // The handler is parked in entry 0 and leaves OnShow empty; restoreSavedStates or the next
    // AlteraRegistro puts it back.
    SavedObjects_[0].OnShow = std::move(OnShow);
    OnShow = nullptr;
    SavedObjectsCount_ = 1;
    const QList<QObject*> owned = findChildren<QObject*>();
    for (QObject* object : owned) {
        const QString cls = QString::fromLatin1(object->metaObject()->className());
        TSavedObject saved;
        saved.SavedObject = object;
        saved.SavedClass = cls;
        // The casts below rest on the exact class name. B_Sair here and Sair1 below keep their
        // state, so a read-only form can still be left.
        if (cls == QLatin1String("TSpeedButton") && object != B_Sair) {
            auto* button = static_cast<TSpeedButton*>(object);
            saved.Enabled = button->isEnabled();
            button->setEnabled(false);
        } else if (cls == QLatin1String("TMenuItem") && object != Sair1) {
            auto* item = static_cast<TMenuItem*>(object);
            saved.Enabled = item->isEnabled();
            item->setEnabled(false);
        } else if (cls == QLatin1String("BandedGrid")) {
            auto* grid = static_cast<BandedGrid*>(object);
            saved.ReadOnly = grid->IsReadOnly();
            grid->SetReadOnly(true);
        } else {
            // Other objects are neither changed nor noted, so the saved list holds just what has
            // to be given back.
            continue;
        }
        SavedObjects_.append(saved);
        ++SavedObjectsCount_;
    }
    SaveObjectsNow_ = false;
}

void TF_DetailGrid5::closeEvent(QCloseEvent* e)
{
    bool canClose = true;
    // A refused closing and a failed FormClose end alike: if the save after "Yes" throws, the form
    // stays open.
    if (!Guard([&] { FormClose(canClose); }) || !canClose) {
        e->ignore();
        return;
    }
    // Set before the form hides, as hiding moves the focus and would otherwise run exit handlers
    // on a form that is going away.
    closing_ = true;
    closeThroughReject(e);  // Esc and the window system come here too, to FormClose and its question
}

void TF_DetailGrid5::FormClose(bool& CanClose)
{
    // Without a table or without the right to update there is nothing to save, so the form closes
    // without a question.
    if (!MainTable || NO_Update)
        return;
    const Query::State state = MainTable->GetState();
    const bool open = state == Query::State::Insert || state == Query::State::Edit;
    // Brings the input of the focused field into the row before the row is tested for changes. If
    // the field's handler throws, the closing stops here.
    if (open)
        ExecutaOnExit();
    // A row whose save failed is still being edited: it is never dropped without asking.
    const bool unsaved = open && saveFailed_;
    // Asks when a save has failed on the open row, or when cached updates are in use and something
    // is pending or changed. A row put into Edit but left untouched closes without a question.
    if (!unsaved &&
        (!MainTable->CachedUpdates() || !(MainTable->UpdatesPending() || RegistroAlterado(MainTable))))
        return;
    switch (Prompt(PromptIcon::Confirmation, DefaultCaption(PromptIcon::Confirmation), text("IDS_1"),
                   PromptButtons::YesNoCancel)) {
    case PromptAnswer::Yes:
        Grava();
        break;
    case PromptAnswer::No:
        Cancela();
        break;
    // Any answer but yes or no keeps the form open and the row as it is.
    default:
        CanClose = false;
        break;
    }
}

void TF_DetailGrid5::FormKeyPress(QWidget* control, QChar& Key)
{
    // Once HandleEnterKey has dealt with Enter, the key is cleared so that the control does not
    // receive it too.
    if (Key == QLatin1Char('\r') && HandleEnterKey(this, control, false))
        Key = QChar();
}

void TF_DetailGrid5::B_NovoClick()
{
    // The order matters: the field's input first, then the save, then the new row. A failure in
    // the first two throws, so Novo is not reached while the old row is unsaved.
    ExecutaOnExit();
    Grava();
    Novo();
    // The sender tells the handler what happened: B_Novo for a further row, the form itself for a
    // real showing.
    if (OnShow)
        OnShow(B_Novo);
}

void TF_DetailGrid5::B_GravaClick()
{
    // The form closes after a successful save only, since both calls before it throw on failure.
    ExecutaOnExit();
    Grava();
    close();
}

void TF_DetailGrid5::B_SairClick() { close(); }
void TF_DetailGrid5::Novo1Click() { B_Novo->click(); }
void TF_DetailGrid5::Grava1Click() { B_Grava->click(); }
void TF_DetailGrid5::Sair1Click() { B_Sair->click(); }

// ------------------------------------------------------------------ entry operations

void TF_DetailGrid5::readPermissions()
{
    const FormPermissions p = LerPermissoes();
    NO_Insert = p.NO_Insert;
    NO_Update = p.NO_Update;
    NO_Delete = p.NO_Delete;
}

void TF_DetailGrid5::restoreSavedStates()
{
    // With a count of 0 nothing is restored, so the method can be called when no states were
    // saved.
    for (int i = 0; i < SavedObjectsCount_ && i < SavedObjects_.size(); ++i) {
        TSavedObject& saved = SavedObjects_[i];
        if (i == 0) {
            if (saved.OnShow)
                OnShow = saved.OnShow;
            continue;
        }
        // The object may have been destroyed since its state was saved; the pointer is then null.
        if (!saved.SavedObject)
            continue;
        if (saved.SavedClass == QLatin1String("TSpeedButton"))
            static_cast<TSpeedButton*>(saved.SavedObject.data())->setEnabled(saved.Enabled);
        else if (saved.SavedClass == QLatin1String("TMenuItem"))
            static_cast<TMenuItem*>(saved.SavedObject.data())->setEnabled(saved.Enabled);
        else if (saved.SavedClass == QLatin1String("BandedGrid"))
            static_cast<BandedGrid*>(saved.SavedObject.data())->SetReadOnly(saved.ReadOnly);
    }
    // Marks the states as given back, so a second call does not overwrite what has changed since.
    SavedObjectsCount_ = 0;
    SaveObjectsNow_ = false;
}

void TF_DetailGrid5::cancelOpenRow()
{
    if (!MainTable)
        return;
    const Query::State state = MainTable->GetState();
    if (state == Query::State::Insert || state == Query::State::Edit)
        MainTable->Cancel();
}

void TF_DetailGrid5::NovoRegistro(Query& MTable)
{
    MainTable = &MTable;
    saveFailed_ = false;
    readPermissions();
    // A preceding read-only run may have left the buttons off; a new row needs them in their saved
    // state before the form shows.
    restoreSavedStates();
    Novo();
    ExecModal(*this);
    // However the form was left, a row still in Insert or Edit is cancelled, so the caller does
    // not get its query back in the middle of an edit.
    cancelOpenRow();
}

void TF_DetailGrid5::AlteraRegistro(Query& MTable)
{
    MainTable = &MTable;
    saveFailed_ = false;
    readPermissions();
    // After a read-only run the show handler still sits in entry 0. It is needed again before
    // ExecModal, because the show event comes ahead of the activation that parks it.
    if (!OnShow && SavedObjects_[0].OnShow)
        OnShow = SavedObjects_[0].OnShow;
    // The switching off itself waits for FormActivate, when the form and its controls are on the
    // screen.
    SaveObjectsNow_ = NO_Update;
    Altera();
    ExecModal(*this);
    cancelOpenRow();
}

void TF_DetailGrid5::ConsultaRegistro(Query& MTable)
{
    MainTable = &MTable;
    struct Noted {
        QPointer<QObject> object;
        bool enabled;
    };
    // Declared before giveBack, which holds a reference to it, and so destroyed after it.
    const QList<Noted> noted = {{B_Grava, B_Grava->isEnabled()}, {B_Novo, B_Novo->isEnabled()},
                                {Grava1, Grava1->isEnabled()}, {Novo1, Novo1->isEnabled()}};
    B_Grava->setEnabled(false);
    B_Novo->setEnabled(false);
    Grava1->setEnabled(false);
    Novo1->setEnabled(false);
    // The destructor restores the four controls also when ExecModal leaves by an exception. A
    // control destroyed meanwhile casts to null and is skipped.
    struct GiveBack {
        const QList<Noted>& noted;
        ~GiveBack()
        {
            for (const Noted& n : noted) {
                if (auto* w = qobject_cast<QWidget*>(n.object.data()))
                    w->setEnabled(n.enabled);
                else if (auto* a = qobject_cast<QAction*>(n.object.data()))
                    a->setEnabled(n.enabled);
            }
        }
    } giveBack{noted};
    ExecModal(*this);
}

void TF_DetailGrid5::ExcluiRegistro(Query& MTable, bool Pergunta, int Retorno)
{
    // When the question is asked its answer replaces the caller's Retorno: yes gives 6, anything
    // else 7. Without the question the caller's value decides, and the deletion goes on with 6
    // alone.
    if (Pergunta)
        Retorno = Prompt(PromptIcon::Confirmation, DefaultCaption(PromptIcon::Confirmation), text("IDS_0"),
                         PromptButtons::YesNo) == PromptAnswer::Yes ? 6 : 7;
    if (Retorno != 6)
        return;
    MainTable = &MTable;
    ApplyInTransaction(
        true, [this] { MainTable->Delete(); }, [this] { Cancela(); },
        [](std::exception_ptr failure) { rethrowSaveFailure(failure); });
}

// Runs `change` and sends it to the server as one transaction. After a failure the order is
// rollback, `restore`, the held messages, then `failed`. `failed` must end with an exception,
// because a plain return would go on to CommitUpdates as if the change had been saved.
void TF_DetailGrid5::ApplyInTransaction(bool deleting, const std::function<void()>& change,
                                        const std::function<void()>& restore,
                                        const std::function<void(std::exception_ptr)>& failed)
{
    SharedConnection& db = Database1();
    db.EnsureSession();
    // Messages of the checks wait until the transaction has ended: no lock is held while the
    // operator reads them.
    PromptsHeld held;
    // A transaction that is already open is joined, and it is committed or rolled back here all
    // the same.
    if (!db.InTransaction())
        db.StartTransaction();
    try {
        // First what the form declares to the server about the row (a record set may write the
        // row as soon as it is posted), then the row.
        GravarNaTransacao(deleting);
        change();
        MainTable->ApplyUpdates();
        // Still inside the transaction: if OnCommit throws, the row is rolled back with it.
        OnCommit(deleting);
        if (db.InTransaction())
            db.Commit();
    } catch (...) {
        // Kept in a variable because the rollback and `restore` come before the failure is
        // reported.
        const std::exception_ptr failure = std::current_exception();
        db.RollbackQuietly();  // a failing rollback never hides the failure itself
        restore();
        held.Release();
        failed(failure);
    }
    // Reached after the commit, so the cached changes are not given up while the server could
    // still refuse them.
    MainTable->CommitUpdates();
}

// ------------------------------------------------------------------ row operations

void TF_DetailGrid5::Novo() { MainTable->Append(); }

void TF_DetailGrid5::Altera() { MainTable->Edit(); }

void TF_DetailGrid5::Cancela()
{
    MainTable->CancelUpdates();
    // The failed row has been dropped on purpose, so FormClose need not ask about it any more.
    saveFailed_ = false;
}

void TF_DetailGrid5::Grava()
{
    ApplyInTransaction(
        false, [this] { MainTable->Post(); },
        [this] {
            // The row goes back into Edit with the operator's values, and the flag makes a later
            // closing ask before they are lost.
            saveFailed_ = true;
            Altera();
        },
        [this](std::exception_ptr failure) {
            try {
                // Rethrown here so that the catch below can pick out a changed row by its type;
                // other failures go on to the caller.
                rethrowSaveFailure(failure);
            } catch (const RowChangedError&) {
                const QString pergunta = TextoRegistroAlterado.isEmpty()
                    ? QStringLiteral("Este registro foi alterado por outra estação depois de aberto aqui. Nada foi "
                                     "gravado.\n\nDeseja recarregar o registro? Os valores desta tela serão "
                                     "descartados; respondendo Não, eles continuam na tela.")
                    : TextoRegistroAlterado;
                if (Prompt(PromptIcon::Warning, DefaultCaption(PromptIcon::Warning), pergunta,
                           PromptButtons::YesNo) == PromptAnswer::Yes)
                    RecarregarRegistro();
                // Nothing was saved whichever answer was given, so the callers must not go on to a
                // new row or to closing.
                SilentAbort();
            }
        });
    // Not reached after a failure, which leaves ApplyInTransaction by an exception.
    saveFailed_ = false;
}

// Always ends with an exception: one that tells of a lost connection or of a locked row where the
// failure is such a case, otherwise the failure as it came. Both Grava and ExcluiRegistro rely on
// this.
void TF_DetailGrid5::rethrowSaveFailure(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ConnectionLostError&) {
        // Handled ahead of DatabaseError, so that a loss already reported is not turned into a new
        // error with another reconnection.
        throw;
    } catch (const DatabaseError& e) {
        SharedConnection& db = Database1();
        // The state of the error may not show the loss, so the session is asked as well. The new
        // error carries the outcome of Reconnect.
        if (IsConnectionLostState(e.sqlState()) || db.SessionLost())
            throw ConnectionLostError(e, db.Reconnect());
        if (IsLockTimeoutState(e.sqlState()))
            throw DatabaseError(e.sqlState(),
                                QStringLiteral("O registro está em uso por outra estação. Nada foi gravado; os "
                                               "valores da tela foram mantidos: tente gravar novamente em "
                                               "instantes."),
                                e.statement());
        throw;
    }
}

void TF_DetailGrid5::RecarregarRegistro()
{
    if (!MainTable || MainTable->FieldCount() == 0)
        return;
    // The first field is taken as the row's key, so a query used here has to list it first.
    const QString chave = MainTable->FieldName(0);
    // Read before CancelUpdates and Refresh, after which the current row may be another one.
    const QVariant valor = MainTable->Value(chave);
    MainTable->CancelUpdates();
    MainTable->Refresh();
    if (!valor.isValid() || !MainTable->Locate(chave, valor)) {
        // The other station's change took the row out of this list (closed, cancelled, deleted).
        Prompt(PromptIcon::Information, DefaultCaption(PromptIcon::Information),
               QStringLiteral("O registro não está mais nesta lista (foi fechado, cancelado ou excluído por outra "
                              "estação). A tela será fechada."));
        close();
        return;
    }
    // Puts the reloaded row into Edit, so that the operator can go on in the open form.
    Altera();
}

void TF_DetailGrid5::CliqueTitulo(const QString& fieldName)
{
    if (MainTable)
        ReorderDetail(*MainTable, fieldName);
}

void TF_DetailGrid5::SetOnExit(QWidget* field, std::function<void(QWidget*)> handler)
{
    if (!field)
        return;
    if (handler) {
        // One handler per field: a second call replaces the first, and an empty handler removes
        // it.
        exitHandlers_.insert(field, std::move(handler));
        field->installEventFilter(this);
        // The table is keyed by the bare pointer, so a destroyed field has to leave it at once.
        connect(field, &QObject::destroyed, this, [this, field] { exitHandlers_.remove(field); });
    } else {
        exitHandlers_.remove(field);
    }
}

bool TF_DetailGrid5::eventFilter(QObject* watched, QEvent* e)
{
    // Only a move to another control of the open form is an exit; the form closing or losing
    // the window focus is not.
    if (e->type() == QEvent::FocusOut && !closing_ && isVisible() &&
        static_cast<QFocusEvent*>(e)->reason() != Qt::ActiveWindowFocusReason &&
        static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason) {
        auto* field = static_cast<QWidget*>(watched);
        auto it = exitHandlers_.find(field);
        if (it != exitHandlers_.end()) {
            // A copy, since the handler may itself call SetOnExit and so remove or replace the
            // entry it was found in.
            const auto handler = it.value();
            if (!Guard([&] { handler(field); }))
                field->setFocus(Qt::OtherFocusReason);  // a rejected value keeps the focus
        }
    }
    return QDialog::eventFilter(watched, e);
}

// Does by hand what leaving the focused field would do, for a save or closing that moves no focus.
// A failure of the handler goes to the caller, unlike in eventFilter, where Guard stops it.
void TF_DetailGrid5::ExecutaOnExit()
{
    QPointer<QWidget> active = focusWidget();
    std::function<void(QWidget*)> handler;
    if (active)
        handler = exitHandlers_.take(active);
    // Losing the focus makes the field write its pending input; its own exit handler is
    // detached so that it runs once, below, where its failure stops the save.
    if (active)
        active->clearFocus();
    // The destructor puts the handler back and returns the focus also when the handler throws, so
    // the operator lands on the field that was refused.
    struct Reattach {
        TF_DetailGrid5* form;
        QPointer<QWidget>& field;
        std::function<void(QWidget*)>& handler;
        ~Reattach()
        {
            // The field may have been destroyed by its own handler; the QPointer is then null and
            // nothing is put back.
            if (field && handler)
                form->exitHandlers_.insert(field, handler);
            if (field && field->isEnabled() && field->isVisible() && field->focusPolicy() != Qt::NoFocus)
                field->setFocus(Qt::OtherFocusReason);
        }
    } reattach{this, active, handler};
    if (handler)
        handler(active);
}
