#pragma once
// TF_FiltroGlobal2: the filter dialog. The user fills a small table of criteria; on OK the
// criteria become the list query's condition at the WHERE marker, tested on the server first
// ("1 = 0", no rows fetched) and only then written into the list's query.
#include "framework/filter/filtrocriteria.h"
#include "framework/forms/globalform.h"

#include <QPair>
#include <QVariant>

class CriteriaTable;
class Query;
class QComboBox;
class QLineEdit;
class QTableView;
class QToolButton;
class TSpeedButton;

class TF_FiltroGlobal2 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_FiltroGlobal2(QWidget* parent = nullptr);
    ~TF_FiltroGlobal2() override;

    CriteriaTable* Q_Criterio = nullptr;
    TSpeedButton* B_OK = nullptr;
    TSpeedButton* B_Cancela = nullptr;
    QToolButton* DBNavigator1_Insert = nullptr;
    QToolButton* DBNavigator1_Delete = nullptr;
    QTableView* DBCtrlGrid1 = nullptr;
    QComboBox* DBComboBox3 = nullptr;  // CONECTOR
    QComboBox* DBComboBox1 = nullptr;  // CAMPO
    QComboBox* DBComboBox2 = nullptr;  // OPERADOR
    QLineEdit* DBEdit1 = nullptr;      // VALOR1
    QLineEdit* DBEdit2 = nullptr;      // VALOR2

    // True when the last Filtro replaced and reopened the list's query.
    bool OK = false;
    // The columns offered, each field with the title the user knows it by (the grid's);
    // empty: every field of the list's query under its own name.
    QList<CampoFiltro> Campos;

    // Shows the dialog on the criteria already in Q_Criterio; on OK applies them to MTable.
    void Filtro(Query& MTable);
    // Prepares the dialog for MTable (column list, default column, parameter values).
    void Prepara(Query& MTable);
    // What runs after the user confirmed: builds, tests and applies the criteria.
    void AplicaFiltro(Query& MTable);

    virtual void B_OK1Click();
    virtual void B_Cancela1Click();
    virtual void Q_CriterioAfterInsert(int row);
    virtual void DBComboBox2Change();
    virtual void DBEdit1Click();
    virtual void DBEdit2Click();

    // The criterion the editing controls show.
    int CurrentRow() const { return currentRow_; }
    void SetCurrentRow(int row);
    int InsereCriterio();      // the navigator's insert
    void ExcluiCriterio();     // the navigator's delete (no confirmation)

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadRow();
    void store(int column, const QString& value);
    QString currentOperator() const;

    QString CampoDefault;
    QList<QPair<QString, QVariant>> ParametersValues;
    int currentRow_ = -1;
    bool loading_ = false;
};
