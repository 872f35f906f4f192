#include "entry/startup.h"

#include "framework/filter/pesquisaglobais.h"
#include "framework/forms/guard.h"
#include "framework/forms/modal.h"
#include "framework/forms/prompt.h"
#include "framework/mail/enviar.h"
#include "framework/mail/segundoplano.h"
#include "screens/balanca.h"
#include "session/datamodule.h"
#include "session/errordialog.h"
#include "session/estacaosessao.h"
#include "session/utils.h"

#include <QApplication>
#include <memory>

TF_Balanca* F_Balanca = nullptr;

QString ShortDateFormat() { return QStringLiteral("dd/MM/yyyy"); }

void LibraryLoad(const QString& hostFolder)
{
    CriarPesquisas();
    if (!F_Erro)
        F_Erro = new TF_Erro();
    if (!DataModule_Library)
        DataModule_Library = new TDataModule_Library(hostFolder);
}

void DBSyncWith(const QSqlDatabase& host)
{
    SetErrorHandler([](const std::exception& error) {
        if (F_Erro)
            F_Erro->Translate(nullptr, error);
    });
    SharedConnection& db = Database1();
    db.Close();
    db.Bind(host);
    const QString parameters = LerParametrosSessao();
    db.Unbind();
    db.Params() = parameters.isEmpty() ? QStringList() : parameters.split(QLatin1Char('\n'));
    db.Bind(host);
    DeclararEstacao(db);
    TDataModule_Library::Instance().siLangDispatcher_Main.SetActiveLanguage(
        LanguageFromParameter(db.Param(QStringLiteral("LANGUAGE"))));
}

bool RelogioAceitavel(const QDateTime& servidor, const QDateTime& local)
{
    constexpr qint64 threeHours = 3 * 3600;
    return !(servidor.addSecs(-threeHours) > local || servidor.addSecs(threeHours) < local);
}

bool ExFBalancao(bool modal, QDateTime local)
{
    // The list is freed on every way out of a modal showing, and when the clock cannot be
    // read; a non-modal list frees itself when the user closes it.
    std::unique_ptr<TF_Balanca> list(new TF_Balanca());
    F_Balanca = list.get();
    struct Forget {
        TF_Balanca* list;
        ~Forget()
        {
            if (F_Balanca == list)
                F_Balanca = nullptr;
        }
    } forget{list.get()};
    const QDateTime server = DataHoraServidor();
    if (!local.isValid())
        local = QDateTime::currentDateTime();
    if (!modal) {
        TF_Balanca* shown = list.release();
        forget.list = nullptr;  // the global stays with the list shown
        shown->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(shown, &QObject::destroyed, [shown] {
            if (F_Balanca == shown)
                F_Balanca = nullptr;
        });
        shown->show();
        return true;
    }
    if (!RelogioAceitavel(server, local)) {
        Prompt(PromptIcon::Warning, DefaultCaption(PromptIcon::Warning),
               QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
        return false;
    }
    ShowModal(*list);
    return true;
}

void LibraryExit()
{
    // A notice still being mailed is waited for (its own time-outs bound the wait), so that no
    // thread runs the module's code after it is unloaded; a failure still reaches the error
    // dialog, which goes only afterwards.
    const TempoLimiteEnvio limites = TempoLimiteEnvioAtual();
    AguardarSegundoPlano(limites.conexaoMs + limites.totalMs + 5000);
    LiberarPesquisas();
    TF_Erro* dialog = F_Erro;
    F_Erro = nullptr;
    delete dialog;
    TDataModule_Library::Release();
    SetErrorHandler({});
}
