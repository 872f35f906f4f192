#include "session/datamodule.h"

#include "framework/db/query.h"
#include "framework/report/reportdefault.h"
#include "session/estacaosessao.h"
#include "session/utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>

TDataModule_Library* DataModule_Library = nullptr;

namespace {
// The framework reaches the current data module's connection, dispatcher and logo through these.
SharedConnection& currentDatabase1() { return TDataModule_Library::Instance().Database1; }
TsiLangDispatcher& currentDispatcher() { return TDataModule_Library::Instance().siLangDispatcher_Main; }
}

TDataModule_Library::TDataModule_Library(const QString& hostFolder, QObject* parent) : QObject(parent)
{
    InstallDatabase1Source(&currentDatabase1);
    InstallLanguageDispatcherSource(&currentDispatcher);
    TF_Relatorio_Default5::DefaultLogoSource() = [] { return LogotipoEmpresa(); };
    Database1.AfterConnect = [this](SharedConnection& connection) { Database1AfterConnect(connection); };
    // A host session reopened after it was lost has none of the host's set-up: the national
    // settings, the company and the station come back as at a connection of the module's own.
    Database1.AfterReconnect = [](SharedConnection& connection) {
        Query setUp(connection);
        setUp.SetSQL(QStringLiteral("CALL zanto.set_nls_parameters()"));
        setUp.ExecSQL();
        setUp.SetSQL(QStringLiteral("CALL pkg_zanto.set_empresa(:empresa)"));
        setUp.SetParam(QStringLiteral("empresa"),
                       CompanyFromParameter(connection.Param(QStringLiteral("DEFAULT COMPANY"))));
        setUp.ExecSQL();
        DeclararEstacao(connection);
    };
    DataModuleCreate(hostFolder);
}

TDataModule_Library::~TDataModule_Library()
{
    if (cxLocalizer && localizerLoaded_ && QCoreApplication::instance())
        QCoreApplication::removeTranslator(cxLocalizer.get());
    Database1.Close();
    if (DataModule_Library == this)
        DataModule_Library = nullptr;
}

TDataModule_Library& TDataModule_Library::Instance()
{
    if (!DataModule_Library)
        DataModule_Library = new TDataModule_Library();
    return *DataModule_Library;
}

TDataModule_Library* TDataModule_Library::Current() { return DataModule_Library; }

void TDataModule_Library::Release()
{
    TDataModule_Library* module = DataModule_Library;
    DataModule_Library = nullptr;
    delete module;
}

void TDataModule_Library::DataModuleCreate(const QString& hostFolder)
{
    // The toolkit's built-in texts (dialogs, context menus of editors) come from Qt's own
    // translation of the host folder when it ships one, else from Qt's installed translations.
    // Without either, the toolkit keeps its built-in texts.
    if (!QCoreApplication::instance())
        return;
    cxLocalizer = std::make_unique<QTranslator>();
    const QLocale portuguese(QLocale::Portuguese, QLocale::Brazil);
    const QStringList folders{hostFolder, QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    for (const QString& folder : folders) {
        if (folder.isEmpty())
            continue;
        if (cxLocalizer->load(portuguese, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            localizerLoaded_ = QCoreApplication::installTranslator(cxLocalizer.get());
            return;
        }
    }
}

void TDataModule_Library::Database1AfterConnect(SharedConnection& connection)
{
    Query setUp(connection);
    // The application role: the server grants it by membership of the login, so no role
    // password travels over the connection.
    setUp.SetSQL(QStringLiteral("SET ROLE zanto_user"));
    setUp.ExecSQL();
    setUp.SetSQL(QStringLiteral("CALL zanto.set_nls_parameters()"));
    setUp.ExecSQL();
    setUp.SetSQL(QStringLiteral("CALL pkg_zanto.set_empresa(:empresa)"));
    setUp.SetParam(QStringLiteral("empresa"), CompanyFromParameter(connection.Param(QStringLiteral("DEFAULT COMPANY"))));
    setUp.ExecSQL();
    DeclararEstacao(connection);
}

void TDataModule_Library::SetEmpresa(double codigo_empresa)
{
    Query setCompany(Database1);
    setCompany.SetSQL(QStringLiteral("CALL pkg_zanto.set_empresa(:empresa)"));
    setCompany.SetParam(QStringLiteral("empresa"), codigo_empresa);
    setCompany.ExecSQL();
}

double CompanyFromParameter(const QString& value)
{
    bool ok = false;
    const double company = value.trimmed().toDouble(&ok);
    return ok ? company : 1;
}
