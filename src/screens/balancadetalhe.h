#pragma once
// TF_BalancaDetalhe: the screen in which one weighing is completed. It edits the weighing
// list's current row of MainTable (the base binds it through NovoRegistro / AlteraRegistro)
// and reaches the rest of the list through a TContextoLista.
#include "screens/tcf_balancadetalhe.h"
#include "weighing/contextolista.h"
#include "weighing/detalherules.h"

#include <QVariant>
#include <optional>

class MemoPopup;
class QModelIndex;
class QueryModel;
class TCapturaBalanca;
class TIdentificacaoVeiculo;
class TF_BalancaDetalheItem;
class TVinculosCampos;
class UpdateSql;

// The weight stable on the live scale now. Without one (moving, no link, no recent reading)
// the operator is told to wait, and the capture records nothing.
std::optional<double> PesoAoVivo(const TCapturaBalanca& captura);
// The frame and stable time of the weight PesoAoVivo offers, for its provenance.
LeituraAoVivo LeituraDaCaptura(const TCapturaBalanca& captura);

class TF_BalancaDetalhe : public TCF_BalancaDetalhe {
    Q_OBJECT
public:
    explicit TF_BalancaDetalhe(QWidget* parent = nullptr);
    ~TF_BalancaDetalhe() override;

    // The list that owns the record set (not owned; it outlives the form).
    void DefinirLista(TContextoLista* lista) { lista_ = lista; }
    TContextoLista* Lista() const { return lista_; }

    // --- state kept between events
    QVariant arquivo_balancao;
    int PERMITE_ALTERAR_PESO_BALANCAO = 0;
    int PERMITE_ESTORNAR_PESO_BALANCAO = 0;
    int PERMITE_CONFERIR_PESAGEM = 0;
    double taraVeiculoOld = 0;
    double taraVeiculoNew = 0;
    double vValidaVeiculo = 0;
    int informa_classificacao_graos = 0;
    int informa_doc_controle = 0;
    int conferir_peso_bruto = 0;
    int conferir_tara = 0;
    detalhe::PaineisDetalhe Paineis;  // what the layout rule decided at the last opening
    bool ItemPesagemVisivel = false;

    // The current stable weight of the live capture.
    double& Numero();
    TCapturaBalanca& Captura() { return *captura_; }
    TVinculosCampos& Vinculos() { return *vinculos_; }
    TIdentificacaoVeiculo& Identificacao() { return *identificacao_; }

    // What the list's save checks read from the form in use.
    bool JustificativaEditavel() const;
    void FocarJustificativa();

    // --- handlers
    void FormShow() override;
    void FormActivate() override;
    void FormClose(bool& CanClose) override;
    void B_GravaClick() override;
    void B_NovoClick() override;
    // Every save: the loaded-weight difference the list records is that of the row as saved.
    void Grava() override;
    // A weighing opened for change (or again after a save) first gets what the list does not
    // read: its registered vehicle and its gate entry.
    void Altera() override;

    virtual void SpeedButton1Click();
    virtual void SpeedButton2Click();
    void SpeedButton3Click();
    // The read-only history of where the weighing's weights came from.
    void btnHistoricoPesosClick();
    virtual void DBEdit2Exit();
    void DBEdit3Enter();
    void DBEdit3Exit();
    void Spd_BrutoClick();
    void Spd_TaraClick();
    // Vehicle identification (balancadetalheveiculo.cpp).
    void cmbUFExit();
    void DBEdit1Exit();
    void btnControleVeiculoClick();
    void edtControleVeiculoExit();

    // The capture-button refresh.
    virtual void AtualizarBotoesCaptura(detalhe::ModoBotoes modo);
    // The tare tolerance check.
    void verificarToleranciaTara();
    // The loaded-weight comparison.
    void diferenca_peso(double p_peso_liquido, double p_id_carcaca_pesagem);

    // Queries of the form.
    Query *Q_UF, *Q_PesoRomaneio, *Q_VERIFICA_PERMISAO_USUARIO, *Q_CategoriaPesagem;

    // --- item weighings
    Query *Q_PesagemItem, *Q_ValidaItem;
    UpdateSql* updPesagemItem;
    QueryModel* dsPesagemItem;
    TF_BalancaDetalheItem* F_BalancaDetalheItem;
    void btnInserirPesagensClick();
    void btnAlterarPesagensClick();
    void btnLiberarDivergenciaClick();
    void Q_PesagemItemAfterOpen(Query& q);
    void Q_PesagemItemAfterInsert(Query& q);
    void Q_PesagemItemBeforePost(Query& q);
    void Q_PesagemItemAfterPost(Query& q);
    virtual void Q_PesagemItemAfterScroll(Query& q);
    // Re-opens the item query for the current weighing.
    void AbrirItens();
    // The item's whole justification in a read-only memo under its cell (the grid's
    // "Justificativa" cell, clicked or F4); other cells show nothing.
    MemoPopup* popupJustificativa;
    void MostrarJustificativaItem(const QModelIndex& index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Steps of the opening that the two-stage form does its own way.
    virtual void lerPermissoes();
    virtual void aplicarLayout();
    virtual void aplicarConferencia();
    virtual void aplicarItens(int utilizaCtrlPesagemParcial);
    // The panels the form's height counts (shown at this opening).
    virtual detalhe::PaineisDetalhe paineisNaAltura() const;
    // The containers the opening locks or unlocks.
    virtual QList<QWidget*> paineisBloqueio() const;
    void calcularLiquido();
    bool editando() const;
    // The billed loading-list check of every capture button: its message and a silent abort.
    void recusarRomaneioFaturado();
    // A capture from the weight file into a weight, its date (the editor's for a user who
    // types weights, else the server's) and its time text; a file found but unreadable is
    // consumed and nothing is taken. A weight taken is recorded as read from the file.
    void lerPesoArquivo(TipoPeso tipo, const QString& campoPeso, const QString& campoData, const QString& campoHorario,
                        DateEdit* editor);
    // The last opening locked the weighing (cancelled, or the truck has left).
    bool bloqueada_ = false;

private:
    void criarItens();
    void gravarPesagemAntesDoItem();
    void dialogoItem(bool novo);
    bool CapturaLiberada(double pesoAtual, detalhe::ModoBotoes modo);
    void RegistrarConferencia(TipoPeso tipo, const QString& campoPeso, const QString& campoData,
                              const QString& campoUsuario);
    void lerCategoria();
    void ligarIdentificacao();
    void aplicarBloqueio();
    void ajustarAltura();
    void aplicarVisual(detalhe::Visual visual, bool bruto);
    void mostrarJustificativa(bool editavel);
    TParametrosVenda parametrosVenda() const;

    TContextoLista* lista_ = nullptr;
    bool bloqueadoCancelado_ = false;  // the last opening locked a cancelled weighing
    TCapturaBalanca* captura_;
    TVinculosCampos* vinculos_;
    TIdentificacaoVeiculo* identificacao_;
};
