#pragma once
// The list of accounting inconsistencies shown when an accounting posting failed.
#include <QDialog>

class Query;
class QTableView;
class QPushButton;

class TF_ProcessarContabilizacaoInconsistencia : public QDialog {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    void B_ImprimeClick();

    Query* Q_Inconsistencia;
    QTableView* Grid;
    QPushButton* B_Imprime;
    QString Empresa;  // the current company's name
    QString Periodo;  // the server's date " a " the same date

    static QStringList ColumnCaptions();
    static QStringList ColumnFields();
};
