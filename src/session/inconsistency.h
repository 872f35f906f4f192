#pragma once
// The list of accounting inconsistencies shown when an accounting posting failed: a simple
// dialog of the framework ("&Imprime" and "&Sair" in the toolbar, Esc leaves).
#include "framework/forms/singleform.h"

class Query;
class QTableView;
class TSpeedButton;

class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    void B_ImprimeClick();

    Query* Q_Inconsistencia;
    QTableView* Grid;
    TSpeedButton* B_Imprime;
    QString Empresa;  // the current company's name
    QString Periodo;  // the server's date " a " the same date

    static QStringList ColumnCaptions();
    static QStringList ColumnFields();
};
