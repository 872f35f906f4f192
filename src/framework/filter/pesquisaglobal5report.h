#pragma once
// TF_PesquisaGlobal5Report: the multi-select search dialog for report parameters. The caller
// fills `parametrosPesquisa` and calls Open, which returns the texts of the chosen rows'
// result column. With multiple selection the statement's first column is SEL (0 or 1),
// shown as a check box whose ticks stay on the client. An active-state column (ATIVO by
// default when the statement names it) adds the "Ativos"/"Inativos" filter and draws the
// inactive rows in red.
#include "framework/filter/pesquisabase.h"

#include <QStringList>
#include <memory>

class QCheckBox;
class UpdateSql;

struct TParametrosPesquisa {
    QString Sql;
    QVariant ResultField = 1;     // 1-based, counted without SEL
    QVariant DefaultField = 2;    // 1-based entry of ComboBox1
    QVariant DefaultOperator = 3; // 1-based entry of ComboBox2 ("Contendo")
    QString nomeCampoAtivo;
    pgStyle Style = pgStyle::pgWordSearch;  // held for the caller; the dialog always searches
    bool utilizaMultiplasSelecao = false;
};

class TF_PesquisaGlobal5Report : public TF_PesquisaPainel {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal5Report() override;

    TParametrosPesquisa parametrosPesquisa;

    QWidget* pnlAtivo = nullptr;
    QCheckBox *chkAtivos = nullptr, *chkInativos = nullptr;
    QWidget* pnlMultiplasSelecao = nullptr;
    TSpeedButton *b_SelecionarTodos = nullptr, *b_DesmarcarTodos = nullptr, *b_InverterSelecao = nullptr;
    // Grid columns: the check box first, the active-state column last.
    static constexpr int grdColunSelecionado = 0;
    int grdAtivo() const;

    // The chosen texts, or nothing when cancelled or failed (the error is not shown).
    std::unique_ptr<QStringList> Open();

    // The steps of Open before and after the dialog is shown.
    void Preparar();
    std::unique_ptr<QStringList> Concluir(int resultado);
    void ResetarParametros();

    void B_LocalizaClick();
    void ClicarPesquisa() override;
    void Word_SearchChange();
    void SelecionarTodos();
    void DesmarcarTodos();
    void InverterSelecao();
    void DBGrid1DblClick();

    bool AtivoVisivel() const { return ativoVisivel_; }
    QString CampoAtivo() const { return campoAtivo_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    enum class Marca { Todos, Nenhum, Inverter };
    void marcar(Marca marca);
    void pesquisar();
    QString campoSel() const;
    bool multipla() const { return parametrosPesquisa.utilizaMultiplasSelecao; }

    UpdateSql* semGravacao_;
    bool ativoVisivel_ = false;
    QString campoAtivo_;  // as the query names it
};
