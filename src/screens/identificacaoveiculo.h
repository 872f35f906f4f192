#pragma once
// The truck's identification in the header of a weighing form: the plate's edit mask by
// state code, the vehicle look-up when the plate is left, and the gate entry chosen in the
// search dialog or typed and checked. Both weighing forms use it on their own controls; the
// form forwards its handlers (cmbUFExit, DBEdit1Exit, btnControleVeiculoClick,
// edtControleVeiculoExit) here.
#include <QObject>
#include <QPointer>

class Query;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class TVinculosCampos;

class TIdentificacaoVeiculo : public QObject {
    Q_OBJECT
public:
    struct Controles {
        QComboBox* cmbUF;
        QLineEdit* DBEdit1;             // the plate
        QLineEdit* edtControleVeiculo;  // the gate entry
        QToolButton* btnControleVeiculo;
        QLabel* DBText6;                // the gate entry's description
    };
    // `teclaF3`: F3 in the gate-entry field opens the search (the detail form only).
    TIdentificacaoVeiculo(const Controles& controles, TVinculosCampos& vinculos, bool teclaF3,
                          QObject* parent = nullptr);

    // The row being edited (the list's MainTable).
    void DefinirQuery(Query* mainTable);

    Query* Q_Veiculo;
    Query* Q_ControleVeiculo;

    // The plate's mask from the row's state code (cmbUFExit, and each opening).
    void AplicarMascara();
    // At closing: the plate field without a mask.
    void RemoverMascara();
    void DBEdit1Exit();
    void btnControleVeiculoClick();
    void edtControleVeiculoExit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool editando() const;
    Controles c_;
    TVinculosCampos& vinculos_;
    QPointer<Query> linha_;
};
