#pragma once
// TF_BalancaDetalheLocalEmbarque: the weighing form of the categories that load a truck at two
// loading locations ("Caixaria" and "Tendal"): tare, a partial gross weight after the first
// location, the final gross weight after the second, and the closing by hand of a truck loaded
// at one location only. It is the detail form's twin: the header, the vehicle identification,
// the tare tolerance, the loaded-weight comparison and the divergence release are the detail
// form's; the reading buttons, the stage rules and the smaller screen are its own.
#include "screens/balancadetalhe.h"
#include "weighing/localembarque.h"

#include <QHash>

class TF_BalancaDetalheLocalEmbarque : public TF_BalancaDetalhe {
    Q_OBJECT
public:
    explicit TF_BalancaDetalheLocalEmbarque(QWidget* parent = nullptr);

    // Toolbar
    TSpeedButton* btnFecharPesagem;
    // The partial row and the two location lists
    TSpeedButton* btnBrutoParcial;
    QLineEdit* DBEdit8;
    DateEdit* adrock_bruto_parcial;
    QLabel* DBText5;
    QComboBox *cbmPesagem1, *cbmPesagem2;

    Query *Q_Pesagem1, *Q_Pesagem2;
    // The reversal right, read at every click of a reading button.
    Query* Q_PermiteEstornar;

    // --- handlers
    void FormShow() override;
    void B_GravaClick() override;
    // Every save runs the stage validation first.
    void Grava() override;
    void SpeedButton1Click() override;  // final gross
    void SpeedButton2Click() override;  // tare
    void btnBrutoParcialClick();
    void DBEdit2Exit() override;
    void DBEdit8Exit();
    void cbmPesagem1PropertiesCloseUp();
    void cbmPesagem2PropertiesCloseUp();
    void btnFecharPesagemClick();
    void Q_PesagemItemAfterScroll(Query& q) override;
    // The close and partial buttons for the current row; the list calls it on its row change
    // while this form is showing.
    void AfterScrollMainTable();

    void AtualizarBotoesCaptura(detalhe::ModoBotoes modo) override;
    void AtualizarBotoesEmbarque(embarque::Modo modo);
    // The stage validation: its warning, the focus and a silent abort on the first refusal.
    void ValidarEtapas();

protected:
    void lerPermissoes() override;
    void aplicarLayout() override;
    void aplicarConferencia() override;
    void aplicarItens(int utilizaCtrlPesagemParcial) override;
    detalhe::PaineisDetalhe paineisNaAltura() const override;
    QList<QWidget*> paineisBloqueio() const override;

private:
    void montarTela();
    void abrirLocais();
    embarque::Pesagem lerPesagem() const;
    void escreverEtapas(const embarque::Pesagem& p);
    // The reversal right of the weighing's category; its warning when refused.
    bool estornoPermitido();
    // The tare must be there before a gross weight: its warning, the focus, a silent abort.
    void exigirTara();
    struct LeituraEtapa {
        std::optional<QString> ordem;  // the order rule's refusal
        embarque::Modo modo;
        QString peso, data, horario, local;  // `local` empty: the stage has none (tare)
        DateEdit* editor;
    };
    bool lerEtapa(const LeituraEtapa& leitura);
    void focar(QWidget* w);
    void focarTaraAposSaida();
    void aplicarVisual(detalhe::Visual visual, TSpeedButton* botao, QLineEdit* edit, const QString& hintEstorno,
                       const QString& hintLeitura, int figura);
    // What keeps a weight edit from typing, besides the right to type weights and a locked
    // weighing: the newest item, a weight there to reverse, the partial stage over.
    struct EdicaoPeso {
        bool item = true;
        bool estorno = false;
        bool etapaFechada = false;
    };
    QHash<const QLineEdit*, EdicaoPeso> edicao_;
    void mostrarEdicao(QLineEdit* e);
    void local(QComboBox* lista, const QString& campo);
};
