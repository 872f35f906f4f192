// The two-stage form's readings: the final, partial and tare buttons with their order and
// reversal-right rules, manual entry, the location lists, the stage validation, and closing
// and reopening a weighing by hand.
#include "screens/balancadetalhelocalembarque.h"

#include "framework/db/errors.h"
#include "framework/db/query.h"
#include "framework/forms/prompt.h"
#include "framework/forms/toolbar.h"
#include "framework/widgets/dateedit.h"
#include "scale/capturabalanca.h"
#include "screens/vinculos.h"
#include "session/utils.h"
#include "weighing/maintable.h"

#include <QComboBox>
#include <QLineEdit>

using namespace embarque;
namespace F = MainTableField;

namespace {
const QString kLocalParcial = QStringLiteral("LOCAL_PESAGEM_PARCIAL");
const QString kLocalFinal = QStringLiteral("LOCAL_PESAGEM_FINAL");
} // namespace

void TF_BalancaDetalheLocalEmbarque::focar(QWidget* w)
{
    if (w->isVisible() && w->isEnabled())
        w->setFocus(Qt::OtherFocusReason);
}

// A refused exit keeps the focus in its field; here the weight typed was cleared and it is
// the tare that is missing, so the focus goes on to the tare edit once the exit is over.
void TF_BalancaDetalheLocalEmbarque::focarTaraAposSaida()
{
    QMetaObject::invokeMethod(this, [this] { focar(DBEdit3); }, Qt::QueuedConnection);
}

bool TF_BalancaDetalheLocalEmbarque::estornoPermitido()
{
    Query& t = *MainTable;
    Query& q = *Q_PermiteEstornar;
    q.Close();
    q.SetParam(QStringLiteral("ID_CATEGORIA_PESAGEM"), t.AsInteger(QStringLiteral("ID_CATEGORIA_PESAGEM")));
    q.SetParam(QStringLiteral("USUARIO"), UsuarioAtual());
    q.Open();
    if (!q.IsEmpty() && q.AsInteger(QStringLiteral("PERMITE_ESTORNAR_PESO_BALANCAO")) == 1)
        return true;
    ShowWarning(detalhe::MensagemSemPermissaoEstorno(t.AsInteger(QStringLiteral("ID_CATEGORIA_PESAGEM")),
                                                     t.AsString(F::CategoriaPesagem)));
    return false;
}

void TF_BalancaDetalheLocalEmbarque::exigirTara()
{
    if (MainTable->AsFloat(F::Tara) != 0)
        return;
    ShowWarning(kMsgTaraPrimeiro);
    focar(DBEdit3);
    SilentAbort();
}

// ------------------------------------------------------------------ reading buttons

// What the three reading buttons share: the billed lists, their order rule, the reversal
// right, the refresh; then, on the live scale, a button whose weight is there reverses it (the
// weight, its date and time and the stage's location cleared, no scale involved); otherwise the
// tare first (gross weights), then the weight from the file (dated) or the live scale (undated,
// the stage's location to be chosen again). False when the click ends without a change.
bool TF_BalancaDetalheLocalEmbarque::lerEtapa(const LeituraEtapa& l)
{
    recusarRomaneioFaturado();
    if (l.ordem) {
        ShowInformation(*l.ordem);
        return false;
    }
    if (!estornoPermitido())
        return false;
    AtualizarBotoesEmbarque(l.modo);
    const TipoPeso tipo = l.modo == Modo::Final ? TipoPeso::Bruto
                        : l.modo == Modo::Parcial ? TipoPeso::BrutoParcial
                                                  : TipoPeso::Tara;
    Query& t = *MainTable;
    if (arquivo_balancao.isNull() && t.AsFloat(l.peso) != 0) {
        OrigemPesos.Estorno(tipo, t.AsFloat(l.peso));
        // An empty partial stage is stored empty, as closing by hand leaves it.
        t.SetValue(l.peso, l.modo == Modo::Parcial ? QVariant() : QVariant(0.0));
        t.SetValue(l.data, QVariant());
        t.SetValue(l.horario, QVariant());
        if (!l.local.isEmpty())
            t.SetValue(l.local, QVariant());
        AtualizarBotoesEmbarque(l.modo);
        return true;
    }
    if (l.modo != Modo::Tara)
        exigirTara();
    if (!arquivo_balancao.isNull()) {
        lerPesoArquivo(tipo, l.peso, l.data, l.horario, l.editor);
        return true;
    }
    const std::optional<double> peso = PesoAoVivo(Captura());
    if (!peso)
        return false;
    // The row keeps a live stage reading undated; its provenance has the server's time.
    OrigemPesos.Leitura(tipo, OrigemPeso::Indicador, *peso, DataHoraServidor(), LeituraDaCaptura(Captura()));
    t.SetValue(l.peso, *peso);
    t.SetValue(l.data, QVariant());
    t.SetValue(l.horario, QVariant());
    if (!l.local.isEmpty())
        t.SetValue(l.local, QVariant());
    return true;
}

void TF_BalancaDetalheLocalEmbarque::SpeedButton1Click()
{
    if (!lerEtapa({OrdemBrutoFinal(adrock_tara->Value(), adrock_peso_bruto->Value()), Modo::Final, F::PesoBruto,
                   F::DataPesoBruto, F::HorarioPeso, kLocalFinal, adrock_peso_bruto}))
        return;
    Query& t = *MainTable;
    calcularLiquido();
    t.SetValue(F::Usuario, UsuarioAtual());
    Numero() = 0;
    diferenca_peso(t.AsFloat(F::Liquido), t.AsFloat(F::NumeroPesagem));
    AfterScrollMainTable();
}

void TF_BalancaDetalheLocalEmbarque::btnBrutoParcialClick()
{
    if (!lerEtapa({OrdemBrutoParcial(adrock_tara->Value(), adrock_bruto_parcial->Value()), Modo::Parcial,
                   F::PesoBrutoParcial, F::DataPesoBrutoParcial, F::HorarioPesoParcial, kLocalParcial,
                   adrock_bruto_parcial}))
        return;
    Query& t = *MainTable;
    t.SetValue(F::Liquido, t.AsFloat(F::PesoBrutoParcial) - t.AsFloat(F::Tara));
    Numero() = 0;
    diferenca_peso(t.AsFloat(F::Liquido), t.AsFloat(F::NumeroPesagem));
    AfterScrollMainTable();
}

void TF_BalancaDetalheLocalEmbarque::SpeedButton2Click()
{
    if (!lerEtapa({OrdemTara(btnBrutoParcial->isEnabled(), adrock_tara->Value(), adrock_bruto_parcial->Value(),
                             adrock_peso_bruto->Value()),
                   Modo::Tara, F::Tara, F::DataTara, F::HorarioTara, QString(), adrock_tara}))
        return;
    Query& t = *MainTable;
    calcularLiquido();
    t.SetValue(F::Usuario, UsuarioAtual());
    Numero() = 0;
    verificarToleranciaTara();
    AfterScrollMainTable();
}

// ------------------------------------------------------------------ manual entry

void TF_BalancaDetalheLocalEmbarque::DBEdit2Exit()
{
    if (!editando())
        return;
    Query& t = *MainTable;
    Vinculos().Gravar(DBEdit2);
    if (t.AsFloat(F::PesoBruto) > 0 && t.AsFloat(F::Tara) == 0) {
        ShowWarning(kMsgTaraPrimeiro);
        t.SetValue(F::PesoBruto, QVariant());
        focarTaraAposSaida();
        SilentAbort();
    }
    OrigemPesos.Digitado(TipoPeso::Bruto, t.AsFloat(F::PesoBruto), DataHoraServidor);
    calcularLiquido();
    diferenca_peso(t.AsFloat(F::Liquido), t.AsFloat(F::NumeroPesagem));
    AfterScrollMainTable();
    AtualizarBotoesEmbarque(Modo::Final);
}

void TF_BalancaDetalheLocalEmbarque::DBEdit8Exit()
{
    if (!editando())
        return;
    Query& t = *MainTable;
    Vinculos().Gravar(DBEdit8);
    const double parcial = t.AsFloat(F::PesoBrutoParcial);
    if (parcial <= 0) {
        calcularLiquido();
    } else {
        if (t.AsFloat(F::Tara) == 0) {
            ShowWarning(kMsgTaraPrimeiro);
            t.SetValue(F::PesoBrutoParcial, QVariant());
            focarTaraAposSaida();
            SilentAbort();
        }
        OrigemPesos.Digitado(TipoPeso::BrutoParcial, parcial, DataHoraServidor);
        t.SetValue(F::Liquido, parcial - t.AsFloat(F::Tara));
    }
    diferenca_peso(t.AsFloat(F::Liquido), t.AsFloat(F::NumeroPesagem));
    AfterScrollMainTable();
    AtualizarBotoesEmbarque(Modo::Parcial);
}

void TF_BalancaDetalheLocalEmbarque::local(QComboBox* lista, const QString& campo)
{
    if (editando())
        MainTable->SetValue(campo, lista->currentData());
}

void TF_BalancaDetalheLocalEmbarque::cbmPesagem1PropertiesCloseUp() { local(cbmPesagem1, kLocalParcial); }
void TF_BalancaDetalheLocalEmbarque::cbmPesagem2PropertiesCloseUp() { local(cbmPesagem2, kLocalFinal); }

// ------------------------------------------------------------------ stages, saving, closing by hand

void TF_BalancaDetalheLocalEmbarque::ValidarEtapas()
{
    const std::optional<Recusa> recusa = embarque::ValidarEtapas(lerPesagem());
    if (!recusa)
        return;
    ShowWarning(recusa->mensagem);
    switch (recusa->foco) {
    case Foco::BrutoFinal:
        focar(DBEdit2);
        break;
    case Foco::Tara:
        focar(DBEdit3);
        break;
    case Foco::Local1:
        focar(cbmPesagem1);
        break;
    case Foco::Local2:
        focar(cbmPesagem2);
        break;
    }
    SilentAbort();
}

void TF_BalancaDetalheLocalEmbarque::Grava()
{
    if (editando())
        ValidarEtapas();
    TF_BalancaDetalhe::Grava();
}

void TF_BalancaDetalheLocalEmbarque::B_GravaClick()
{
    // The base's save and close; no refresh follows here.
    TCF_BalancaDetalhe::B_GravaClick();
}

void TF_BalancaDetalheLocalEmbarque::escreverEtapas(const Pesagem& p)
{
    Query& t = *MainTable;
    t.SetValue(F::PesoBrutoParcial, p.parcial.peso == 0 ? QVariant() : QVariant(p.parcial.peso));
    t.SetValue(F::DataPesoBrutoParcial, p.parcial.data);
    t.SetValue(kLocalParcial, p.parcial.local);
    t.SetValue(F::PesoBruto, p.final.peso);
    t.SetValue(F::DataPesoBruto, p.final.data);
    t.SetValue(kLocalFinal, p.final.local);
}

void TF_BalancaDetalheLocalEmbarque::btnFecharPesagemClick()
{
    ExecutaOnExit();  // what is being typed counts, as it does for a save
    ValidarEtapas();
    if (!editando())
        Altera();
    Query& t = *MainTable;
    const double numero = t.AsFloat(F::NumeroPesagem);
    if (btnFecharPesagem->text() == kCaptionFechar) {
        // The final weight is the partial reading moved, with that reading's origin.
        OrigemPesos.Mover(TipoPeso::BrutoParcial, TipoPeso::Bruto, t.AsFloat(F::PesoBrutoParcial),
                          [&] { return UltimaOrigemGravada(numero, TipoPeso::BrutoParcial); });
        escreverEtapas(Encerrar(lerPesagem()));
        t.SetValue(QStringLiteral("DATA_ENCERRAMENTO_MANUAL"), DataHoraServidor());
        t.SetValue(QStringLiteral("USUARIO_ENCERRAMENTO_MANUAL"), UsuarioAtual());
        btnFecharPesagem->setText(kCaptionReabrir);
        DBEdit2Exit();
    } else {
        OrigemPesos.Mover(TipoPeso::Bruto, TipoPeso::BrutoParcial, t.AsFloat(F::PesoBruto),
                          [&] { return UltimaOrigemGravada(numero, TipoPeso::Bruto); });
        escreverEtapas(Reabrir(lerPesagem()));
        t.SetValue(QStringLiteral("DATA_ENCERRAMENTO_MANUAL"), QVariant());
        t.SetValue(QStringLiteral("USUARIO_ENCERRAMENTO_MANUAL"), QVariant());
        btnFecharPesagem->setText(kCaptionFechar);
        DBEdit8Exit();
    }
    AfterScrollMainTable();
}
