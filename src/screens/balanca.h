#pragma once
// F_Balanca: the weighing list. TCF_Balanca lays out the screen on the list base; TF_Balanca
// holds the list's behaviour: search by company, category, days and tab, creation, opening,
// deletion and cancellation of weighings, export, and the workstation's scale configuration.
#include "framework/forms/entrygrid.h"
#include "scale/periferico.h"
#include "weighing/balancarules.h"
#include "weighing/contextolista.h"
#include "weighing/ticket.h"

#include <QHash>
#include <QImage>
#include <memory>

class AvisoPesagens;
class TF_Patio;
class BalancaLookup;
class DateEdit;
class QAction;
class QCheckBox;
class QLineEdit;
class QToolButton;
class QLabel;
class QTabWidget;
class QTimer;
class TF_DetailGrid5;
class TTicketPagina;
class TextPrinter;
struct TContextoGravacao;
struct TextPrintDestination;

class TCF_Balanca : public TF_EntryGrid5 {
    Q_OBJECT
public:
    explicit TCF_Balanca(QWidget* parent = nullptr);

    TSpeedButton *btnCancela, *btnLiberarDivergencia, *btnRelatorioDivergencias, *btnPatio;
    QWidget* Panel_Selecao;
    QLabel *Label1, *Label2, *Label3;
    BalancaLookup* DBLookupComboBox1;  // "Empresa"
    DateEdit *AdrockDateTimeEdit1, *AdrockDateTimeEdit2;
    BalancaLookup* DBLookupComboBox2;  // "Categoria"
    QCheckBox* CheckBox3;              // "Cabeçalho"
    QLabel* Label4;                    // "Placa"
    QLineEdit* edtBuscaPlaca;          // a plate to find in the list, whatever the tab
    QWidget* pnlFiltro;                // shown while a filter is on
    QLabel* lblFiltro;                 // "Filtro: Placa contendo ABC"
    QToolButton* btnLimparFiltro;
    QAction* acaoLimparFiltro;         // F12
    QTabWidget* PageControl1;
    QWidget *TabSheet1, *TabSheet2, *TabSheet3;
    BandedGrid *cxGridDBPendentes, *cxGridDBFechadas, *cxGridDBCanceladas;
    QueryModel *DS_Fechadas, *DS_Canceladas;  // the pending grid shows DS_MainTable
    TSpeedButton *SpeedButton11, *b_excel;
    QLabel* lblLegendaDigitado;  // the colour of a typed weight in the grids
    QLabel* lblLegendaLiberada;  // the colour of a closed row whose divergence was released
    QLabel* lblLegendaEmEdicao;  // the colour of a row another station is editing

    Query *Q_Empresa, *Q_Categoria, *Q_ParametrosVenda, *Q_Parametros, *Q_BalancaPec, *Q_Romaneio,
        *Q_RecepcaoProduto, *Q_NotaSaida, *Q_Ticket;

    AbaBalanca AbaAtiva() const;
    void SetAbaAtiva(AbaBalanca aba);
    BandedGrid* GradeDaAba(AbaBalanca aba) const;

private:
    void montarGrade(BandedGrid* grade, QueryModel* model, AbaBalanca aba);
};

class TF_Balanca : public TCF_Balanca {
    Q_OBJECT
public:
    explicit TF_Balanca(QWidget* parent = nullptr);
    ~TF_Balanca() override;

    int pesagem_local_Embarque = 0;
    double nDiferencaPeso = 0;
    TParametrizacaoPeriferico parametroPeriferico;

    // The detail forms that edit the current row: the detail form, and the two-stage form of
    // the categories that weigh at loading locations.
    TF_DetailGrid5* F_BalancaDetalhe = nullptr;
    TF_DetailGrid5* F_BalancaDetalheLocalEmbarque = nullptr;
    // What the detail form reaches of the list, and the list's loaded-weight statements.
    TContextoLista contextoDetalhe;
    Query *Q_PesoRomaneio = nullptr, *Q_PesoTipoFrota = nullptr, *Q_Funcionario = nullptr;

    // --- handlers
    virtual void FormCreate();
    void FormShow() override;
    void FormClose() override;
    void FormKeyPress(QWidget* control, QChar& Key) override;
    void B_NovoClick() override;
    void B_AlteraClick() override;
    void B_ExcluiClick() override;
    void B_LocalizaClick() override;
    void B_PrintClick() override;
    void MainTableAfterPost() override;
    void Ativa_Desativa_Botoes() override;
    virtual void MainTableBeforePost();
    virtual void MainTableAfterInsert();
    virtual void MainTableBeforeDelete();
    virtual void MainTableAfterScroll();
    virtual void Q_CategoriaAfterScroll();
    virtual void DBLookupComboBox1CloseUp();
    virtual void PageControl1Change();
    virtual void btnCancelaClick();
    virtual void btnLiberarDivergenciaClick();
    // The divergence report, on the list's company, category and days.
    virtual void btnRelatorioDivergenciasClick();
    virtual void b_excelClick();
    virtual void SpeedButton11Click();
    void B_FiltroClick() override;
    QList<CampoFiltro> CamposDoFiltro() const override;
    // Drops the filter and lists the search's rows again.
    void LimparFiltro();
    // Finds the newest weighing of a plate (pending first, then closed, then cancelled) in the
    // list's company, category and days, and makes it current on its tab. False (and a word
    // to the operator) when there is none.
    bool BuscarPlaca(const QString& placa);

    // --- ticket and report (balancaimpressao.cpp)
    // The page layout's ticket of the current weighing, Q_Ticket reopened for it.
    std::unique_ptr<TTicketPagina> TicketPagina(LayoutTicket layout);
    // The text layout of the current weighing as the printer's bytes; `via` marks a copy.
    QByteArray TicketTexto(const QString& via = {});
    // What follows the printer dialog for the text layout: the ticket, marked when it is a
    // copy, and its print counted on the server.
    void ImprimirTicketTexto(const TextPrintDestination& destino);
    // The page layout's ticket in the preview, marked when it is a copy; each print or PDF
    // from there is counted on the server and marks the next one.
    void ImprimirTicketPagina(LayoutTicket layout);
    // The text layout's labels, printed on every new page.
    void Cabecalho(TextPrinter& RDprint1, bool metodoC);

    // The grid the export writes: pending on the first tab, else closed.
    BandedGrid* GradeExportada() const;
    // The selected company's code and category's id (0 when none is chosen).
    int EmpresaSelecionada() const;
    int CategoriaSelecionada() const;

    // Searches on the tab that lists the weighing `numero` and makes it the current row again,
    // so that what the operator does next (a ticket, a release) is about the weighing just
    // handled; with no number, the search leaves the first row current.
    // True when the weighing is listed and current.
    bool MostrarPesagem(const QVariant& numero, AbaBalanca aba);
    // The same for the current row, on the tab its weights and cancellation put it in.
    bool MostrarPesagemAtual();

    // --- the other stations, live (balancaaovivo.cpp)
    // Reads the list again after other stations changed the weighings `pesagens`, keeping the
    // current weighing and the scroll; waits while a form or a statement of this station is
    // busy with the list.
    void AtualizarPesagens(const QList<int>& pesagens);
    // The login editing the weighing of the row at another station; empty when none is.
    QString EditadaPor(int row) const;
    AvisoPesagens* Avisos() const { return avisos_; }
    // The yard of the list's company, in a window of its own that stays open beside the list.
    virtual void btnPatioClick();
    TF_Patio* F_Patio = nullptr;

private:
    QVariant numeroAtual() const;
    void mostrarFiltro();
    bool atualFechada() const;
    // After a detail form: the ticket of a weighing it closed, when the station prints it by
    // itself (the same as "Imprimir &Ticket").
    void imprimirSeFechou(bool fechadaAntes, bool mostrada);
    QVariant numeroNovo_;  // the number the last new row took
    void carregarPeriferico(int empresaConfiguracao, int empresaBalanca);
    TF_DetailGrid5* detalheEscolhido() const;
    TContextoGravacao contextoGravacao() const;
    // A cancellation or deletion that found the weighing no longer as the list read it: says
    // whether another station changed or removed it, reads the list again, and ends silently.
    [[noreturn]] void avisarPesagemMudou(const QVariant& numero, bool exclusao);
    QVariant categoria(const QString& field) const;
    bool metodoC() const;
    // The company's logo for the page layouts, fetched once per list.
    const QImage& logoTicket();
    bool logoTicketCarregado_ = false;
    QImage logoTicket_;
    // balancaaovivo.cpp
    void ligarAvisos();
    void lerEmEdicao();
    AvisoPesagens* avisos_ = nullptr;
    QHash<int, QString> emEdicao_;  // weighing -> the login editing it elsewhere
    QTimer* adiar_ = nullptr;       // retries a refresh the list could not take yet
    QList<int> alteradas_;          // weighings changed elsewhere, not yet read again
};
