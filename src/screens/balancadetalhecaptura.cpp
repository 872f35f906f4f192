// The weighing detail form's capture: gross and tare buttons with reversal, manual entry, the
// tare tolerance check, the loaded-weight comparison and check-weighing.
#include "screens/balancadetalhe.h"

#include "framework/db/errors.h"
#include "framework/db/query.h"
#include "framework/forms/prompt.h"
#include "framework/widgets/dateedit.h"
#include "scale/capturabalanca.h"
#include "screens/vinculos.h"
#include "session/utils.h"
#include "weighing/balancarules.h"
#include "weighing/divergencia.h"
#include "weighing/maintable.h"
#include "weighing/savechecks.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace detalhe;
namespace F = MainTableField;

namespace {

QString horario(const QDateTime& momento) { return momento.toString(QStringLiteral("HH:mm")); }

} // namespace

// Packs the current frame and how long it has been stable, as evidence for the origin record of a
// live weight. Call it straight after PesoAoVivo and before the row is touched, so that it
// describes the reading just accepted.
LeituraAoVivo LeituraDaCaptura(const TCapturaBalanca& captura)
{
    return {captura.QuadroAtual(), captura.EstavelHaMs()};
}

// An empty result means the warning has already been shown, so callers just stop without a second
// message. The capture buttons return with the row unchanged, while the item dialog aborts.
std::optional<double> PesoAoVivo(const TCapturaBalanca& captura)
{
    if (const std::optional<double> peso = captura.PesoAtual())
        return peso;
    ShowWarning(QStringLiteral("Peso instável ou sem comunicação com a balança. Aguarde a estabilização."));
    return std::nullopt;
}

// Gross 42000 and tare 15000 give 27000. Nothing is clamped: with a tare of 15000 and no gross yet
// the field holds -15000, and diferenca_peso asks LiquidoExiste before treating the value as a net
// weight. Call it after each change of either weight.
void TF_BalancaDetalhe::calcularLiquido()
{
    MainTable->SetValue(F::Liquido, MainTable->AsFloat(F::PesoBruto) - MainTable->AsFloat(F::Tara));
}

// The rules both capture buttons start with: the reversal permission and the billed lists.
// False when the click ends here (its warning shown); a billed list aborts silently.
bool TF_BalancaDetalhe::CapturaLiberada(double pesoAtual, ModoBotoes modo)
{
    Query& t = *MainTable;
    // With the parameter at 1 the click is accepted whatever weight is already there, and the
    // buttons are refreshed. With another value CapturaPermitida decides from the weight already
    // in the row, and its refusal names the weighing's category.
    if (PERMITE_ESTORNAR_PESO_BALANCAO == 1) {
        AtualizarBotoesCaptura(modo);
    } else if (!CapturaPermitida(PERMITE_ESTORNAR_PESO_BALANCAO, pesoAtual)) {
        ShowWarning(MensagemSemPermissaoEstorno(t.AsInteger(QStringLiteral("ID_CATEGORIA_PESAGEM")),
                                                t.AsString(F::CategoriaPesagem)));
        return false;
    }
    recusarRomaneioFaturado();
    return true;
}

// Returns normally just for a weighing that is not billed. Otherwise SilentAbort leaves by
// exception, so CapturaLiberada does not test a result and the rest of the click is skipped.
void TF_BalancaDetalhe::recusarRomaneioFaturado()
{
    const double numero = MainTable->AsFloat(F::NumeroPesagem);
    if (romaneioFaturado(numero)) {
        ShowInformation(MensagemRomaneioFaturado(numero));
        SilentAbort();
    }
}

void TF_BalancaDetalhe::lerPesoArquivo(TipoPeso tipo, const QString& campoPeso, const QString& campoData,
                                       const QString& campoHorario, DateEdit* editor)
{
    // Nothing when the file was found but gave no weight (it is deleted either way; a missing
    // file has already warned and aborted).
    const std::optional<double> peso = captura_->LerPesoArquivo();
    if (!peso)
        return;
    Query& t = *MainTable;
    // The file is read outside this try, so the abort for a missing file still ends the click.
    // Inside it, an assignment that throws skips the ones after it and the origin record, and the
    // caller then recalculates from whatever the row holds.
    try {
        t.SetValue(campoPeso, *peso);
        // A date typed by the operator wins only if manual changes are permitted and the editor is
        // filled; otherwise the server's clock is used. The time field takes the server's clock in
        // both cases.
        const bool doEditor = PERMITE_ALTERAR_PESO_BALANCAO == 1 && !editor->IsEmpty();
        t.SetValue(campoData, doEditor ? editor->Value() : DataHoraServidor());
        t.SetValue(campoHorario, horario(DataHoraServidor()));
        // The date is read back from the field, so the origin record carries the same moment as
        // the row.
        OrigemPesos.Leitura(tipo, OrigemPeso::Arquivo, *peso, t.Value(campoData).toDateTime());
    } catch (const std::exception&) {
        // The weight file has been consumed; the click goes on with what it holds.
    }
}

// The gross weight has three routes: the weight file when one is configured, reversal of a weight
// already taken, or a new live reading. The file is tested first, so with a file the click does
// not reach the reversal. The routes that complete share the tail, which recalculates the net
// weight and compares it with the load.
void TF_BalancaDetalhe::SpeedButton1Click()
{
    Query& t = *MainTable;
    if (!CapturaLiberada(t.AsFloat(F::PesoBruto), ModoBotoes::Bruto))
        return;
    if (!arquivo_balancao.isNull()) {
        lerPesoArquivo(TipoPeso::Bruto, F::PesoBruto, F::DataPesoBruto, F::HorarioPeso, adrock_peso_bruto);
    } else if (AcaoCapturaAoVivo(t.AsFloat(F::PesoBruto), adrock_peso_bruto->IsEmpty()) == AcaoAoVivo::Estornar) {
        // The reversal is recorded while the row still holds the old weight; after the zero below,
        // the value being reversed would be lost.
        OrigemPesos.Estorno(TipoPeso::Bruto, t.AsFloat(F::PesoBruto));
        t.SetValue(F::DataPesoBruto, QVariant());
        t.SetValue(F::HorarioPeso, QVariant());
        t.SetValue(F::PesoBruto, 0.0);
    } else {
        const std::optional<double> peso = PesoAoVivo(*captura_);
        if (!peso)
            return;
        // Taken before the assignments and server calls below, which take time during which the
        // scale can send another frame.
        const LeituraAoVivo leitura = LeituraDaCaptura(*captura_);
        t.SetValue(F::DataPesoBruto, DataHoraServidor());
        t.SetValue(F::HorarioPeso, horario(DataHoraServidor()));
        t.SetValue(F::PesoBruto, *peso);
        OrigemPesos.Leitura(TipoPeso::Bruto, OrigemPeso::Indicador, *peso, t.Value(F::DataPesoBruto).toDateTime(), leitura);
    }
    calcularLiquido();
    t.SetValue(F::Usuario, UsuarioAtual());
    Numero() = 0;
    // Must follow calcularLiquido, because it compares the net weight stored in the row.
    diferenca_peso(t.AsFloat(F::Liquido), t.AsFloat(F::NumeroPesagem));
}

// Follows the same routes as the gross button, with an extra check on the order of the two
// weights. It ends in the tare tolerance check instead of the load comparison.
void TF_BalancaDetalhe::SpeedButton2Click()
{
    Query& t = *MainTable;
    if (!CapturaLiberada(t.AsFloat(F::Tara), ModoBotoes::Tara))
        return;
    // The rule gets both the editors' contents and the row's values, since the two can differ
    // while something is typed but not yet stored. A refusal changes no weight; it just puts the
    // buttons back in their tare state.
    if (TaraBloqueadaPeloBruto(adrock_tara->Value(), adrock_peso_bruto->Value(), t.AsFloat(F::PesoBruto),
                               t.AsFloat(F::Tara))) {
        ShowInformation(kMensagemOrdemTara);
        AtualizarBotoesCaptura(ModoBotoes::Tara);
        return;
    }
    if (!arquivo_balancao.isNull()) {
        lerPesoArquivo(TipoPeso::Tara, F::Tara, F::DataTara, F::HorarioTara, adrock_tara);
    } else {
        if (AcaoCapturaAoVivo(t.AsFloat(F::Tara), adrock_tara->IsEmpty()) == AcaoAoVivo::Estornar) {
            // As with the gross weight, the old tare has to be recorded before it is zeroed.
            OrigemPesos.Estorno(TipoPeso::Tara, t.AsFloat(F::Tara));
            t.SetValue(F::DataTara, QVariant());
            t.SetValue(F::HorarioTara, QVariant());
            t.SetValue(F::Tara, 0.0);
        } else {
            const std::optional<double> peso = PesoAoVivo(*captura_);
            if (!peso)
                return;
            const LeituraAoVivo leitura = LeituraDaCaptura(*captura_);
            t.SetValue(F::DataTara, DataHoraServidor());
            t.SetValue(F::HorarioTara, horario(DataHoraServidor()));
            t.SetValue(F::Tara, *peso);
            OrigemPesos.Leitura(TipoPeso::Tara, OrigemPeso::Indicador, *peso, t.Value(F::DataTara).toDateTime(), leitura);
        }
        // Runs after both a reversal and a live reading, because each changes whether a tare is
        // present. A live click without a stable weight has returned before this point.
        AtualizarBotoesCaptura(ModoBotoes::Tara);
    }
    calcularLiquido();
    t.SetValue(F::Usuario, UsuarioAtual());
    Numero() = 0;
    verificarToleranciaTara();
}

// Handles a gross weight typed by hand. The editor's text is stored in the row first, since the
// origin record, the net weight and the comparison all read the row. Outside editing nothing
// happens, so merely passing through the field changes nothing.
void TF_BalancaDetalhe::DBEdit2Exit()
{
    if (!editando())
        return;
    vinculos_->Gravar(DBEdit2);
    // DataHoraServidor is passed as a function, not as a value, so the server's time is not
    // fetched here.
    OrigemPesos.Digitado(TipoPeso::Bruto, MainTable->AsFloat(F::PesoBruto), DataHoraServidor);
    calcularLiquido();
    diferenca_peso(MainTable->AsFloat(F::Liquido), MainTable->AsFloat(F::NumeroPesagem));
    AtualizarBotoesCaptura(ModoBotoes::Bruto);
}

// Keeps the tare as it was on entering the field, for DBEdit3Exit to compare with. The form may
// not have an open record set yet, hence the guard.
void TF_BalancaDetalhe::DBEdit3Enter()
{
    if (MainTable && MainTable->Active())
        taraVeiculoOld = MainTable->AsFloat(F::Tara);
}

void TF_BalancaDetalhe::DBEdit3Exit()
{
    if (!editando())
        return;
    vinculos_->Gravar(DBEdit3);
    OrigemPesos.Digitado(TipoPeso::Tara, MainTable->AsFloat(F::Tara), DataHoraServidor);
    taraVeiculoNew = MainTable->AsFloat(F::Tara);
    calcularLiquido();
    // The tolerance message appears only if the tare really changed. Entering with 15000 and
    // leaving with 15000 stays quiet; leaving with 15200 runs the check.
    if (taraVeiculoNew != taraVeiculoOld)
        verificarToleranciaTara();
    AtualizarBotoesCaptura(ModoBotoes::Tara);
}

// Compares the captured tare with the vehicle's registered one. When the check is off it returns
// before touching DIFERENCA_TARA or the justification area. Within tolerance the justification is
// hidden; any other outcome shows the message, opens the justification and moves the focus there.
// The difference is stored in both of these cases.
void TF_BalancaDetalhe::verificarToleranciaTara()
{
    Query& t = *MainTable;
    const ResultadoTara r =
        VerificarToleranciaTara(int(t.AsInteger(QStringLiteral("CONFERE_FATURAMENTO"))), vValidaVeiculo,
                                t.AsFloat(QStringLiteral("TARA_VEICULO")), t.AsFloat(F::Tara),
                                parametrosVenda().PERCENTUAL_TOLERANCIA_TARA);
    if (r.situacao == SituacaoTara::Desligada)
        return;
    if (r.situacao == SituacaoTara::Dentro) {
        mostrarJustificativa(false);
    } else {
        ShowInformation(r.mensagem);
        mostrarJustificativa(true);
        FocarJustificativa();
    }
    t.SetValue(QStringLiteral("DIFERENCA_TARA"), r.diferenca);
}

// Compares the net weight with the loaded weight and shows the result. It needs the list form's
// fleet-type query and a statement in Q_PesoRomaneio; without them it returns and the display
// stays as it was. The callers pass the weighing number as the second argument.
void TF_BalancaDetalhe::diferenca_peso(double p_peso_liquido, double p_id_carcaca_pesagem)
{
    if (!lista_ || !lista_->Q_PesoTipoFrota || Q_PesoRomaneio->SQL().isEmpty())
        return;
    const TParametrosVenda p = parametrosVenda();
    const std::optional<TDiferencaCarga> d =
        CalcularDiferencaPeso(*Q_PesoRomaneio, *lista_->Q_PesoTipoFrota, p_peso_liquido, p_id_carcaca_pesagem,
                              p.PESO_MAXIMO_BALANCAO, p.PESO_MINIMO_BALANCAO);
    // Until both weights are taken there is no net weight, so no difference either; and a
    // weighing with nothing loaded keeps no colour of the weighing shown before it.
    const bool existe = LiquidoExiste(MainTable->AsFloat(F::PesoBruto), MainTable->AsFloat(F::PesoBrutoParcial),
                                       MainTable->AsFloat(F::Tara));
    const bool divergente = d && existe && d->resultado.divergente;
    // The loaded weight is shown as soon as it is known, even before both weights are taken; the
    // difference stays blank until a net weight exists.
    if (d) {
        Label10->setText(FormatarCarga(d->pesoExpedido));
        Label11->setText(existe ? FormatarCarga(d->resultado.diferenca) : QString());
    }
    const QColor fonte = divergente ? QColor(Qt::red) : QColor(0, 0, 128);
    const QColor fundo = divergente ? QColor(Qt::red) : palette().color(QPalette::Highlight);
    // The palette is copied, changed in one role and set back, so the widget's other colours
    // survive.
    QPalette pl = Label11->palette();
    pl.setColor(QPalette::WindowText, fonte);
    Label11->setPalette(pl);
    for (QWidget* w : std::initializer_list<QWidget*>{Panel3, LlbDiferenca, LblCarga}) {
        QPalette pw = w->palette();
        pw.setColor(QPalette::Window, fundo);
        w->setPalette(pw);
    }
    // Hands the difference to the list through its pointer. Zero is written while there is no net
    // weight, and the list's value is left alone when no comparison was possible.
    if (d && lista_->nDiferencaPeso)
        *lista_->nDiferencaPeso = existe ? d->resultado.nDiferencaPeso : 0.0;
}

// Check-weighing goes to fields of its own, so the gross weight and the net weight stay as they
// are. The refusal comes before the scale or file is read, so a refused click does not consume the
// weight file.
void TF_BalancaDetalhe::Spd_BrutoClick()
{
    Query& t = *MainTable;
    if (const auto recusa = RecusaConferenciaBruto(t.AsFloat(F::PesoBruto))) {
        ShowWarning(*recusa);
        SilentAbort();
    }
    RegistrarConferencia(TipoPeso::ConferenciaBruto, QStringLiteral("PESO_BRUTO_CONFERENCIA"),
                         QStringLiteral("DATA_CONFERENCIA_BRUTO"), QStringLiteral("USUARIO_CONFERENCIA_BRUTO"));
}

void TF_BalancaDetalhe::Spd_TaraClick()
{
    Query& t = *MainTable;
    // The tare check also looks at the gross weight, unlike the gross check, which needs just its
    // own.
    if (const auto recusa = RecusaConferenciaTara(t.AsFloat(F::PesoBruto), t.AsFloat(F::Tara))) {
        ShowWarning(*recusa);
        SilentAbort();
    }
    RegistrarConferencia(TipoPeso::ConferenciaTara, QStringLiteral("PESO_TARA_CONFERENCIA"),
                         QStringLiteral("DATA_CONFERENCIA_TARA"), QStringLiteral("USUARIO_CONFERENCIA_TARA"));
}

// A check-weighing reading: the weight (file or live scale), the server's time and the user.
void TF_BalancaDetalhe::RegistrarConferencia(TipoPeso tipo, const QString& campoPeso, const QString& campoData,
                                             const QString& campoUsuario)
{
    Query& t = *MainTable;
    // Filled when a weight is taken but handed over further down, because the origin record needs
    // the date that is set after the weight.
    std::optional<RegistroOrigemPeso> origem;
    if (!arquivo_balancao.isNull()) {
        if (const std::optional<double> peso = captura_->LerPesoArquivo()) {
            try {
                t.SetValue(campoPeso, *peso);
                origem = RegistroOrigemPeso{tipo, {}, false, OrigemPeso::Arquivo, *peso, std::nullopt, {}};
            } catch (const std::exception&) {
            }
        }
    } else {
        // Without a stable live weight the method leaves before changing a field, so an earlier
        // check-weighing keeps its weight, date and user.
        const std::optional<double> peso = PesoAoVivo(*captura_);
        if (!peso)
            return;
        t.SetValue(campoPeso, *peso);
        origem = RegistroOrigemPeso{tipo, {}, false, OrigemPeso::Indicador, *peso, LeituraDaCaptura(*captura_), {}};
    }
    t.SetValue(campoData, DataHoraServidor());
    if (origem)
        OrigemPesos.Leitura(tipo, origem->origem, origem->peso, t.Value(campoData).toDateTime(), origem->aoVivo);
    t.SetValue(campoUsuario, UsuarioAtual());
    Numero() = 0;
}
