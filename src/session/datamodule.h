#pragma once
// The module's shared, non-visual state: the connection, the language dispatcher and the
// translation of the toolkit's own texts.
#include "framework/db/connection.h"
#include "framework/forms/language.h"

#include <QObject>
#include <QTranslator>
#include <memory>

class TDataModule_Library : public QObject {
    Q_OBJECT
public:
    // `hostFolder` is the folder of the host program's executable.
    explicit TDataModule_Library(const QString& hostFolder = QString(), QObject* parent = nullptr);
    ~TDataModule_Library() override;

    // The global data module; created on first use when the start-up has not made it.
    static TDataModule_Library& Instance();
    static TDataModule_Library* Current();
    static void Release();

    SharedConnection Database1;
    TsiLangDispatcher siLangDispatcher_Main;

    // Loads the toolkit's translations (Qt's own texts) when present.
    void DataModuleCreate(const QString& hostFolder);
    bool ToolkitTranslated() const { return localizerLoaded_; }

    // Session set-up when the module opened its own connection.
    void Database1AfterConnect(SharedConnection& connection);

    // Makes `codigo_empresa` the session's current company.
    void SetEmpresa(double codigo_empresa);

private:
    std::unique_ptr<QTranslator> cxLocalizer;
    bool localizerLoaded_ = false;
};

// "DEFAULT COMPANY": a number, 1 when missing or not a number.
double CompanyFromParameter(const QString& value);

// The global, as the rest of the module names it.
extern TDataModule_Library* DataModule_Library;
