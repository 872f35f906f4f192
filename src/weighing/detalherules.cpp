/*
 * Decides the rules of the weighing detail form from plain weights, dates and flags, and returns a
 * verdict, a size or a message text without keeping state between calls. Some results feed others:
 * the limits chosen by LimitesCarga are what CompararCarga tests against, and the panel flags set
 * by RegraLayout tell AlturaFormulario which heights to add. AlturaNaTela and LarguraNaTela then
 * cut a size to the screen. Throughout, a weight of exactly 0 stands for one not yet taken.
 */
#include "weighing/detalherules.h"

#include <algorithm>

#include "framework/db/queryformat.h"

#include <cmath>

namespace detalhe {

bool CapturaPermitida(int permiteEstornar, double pesoDoBotao)
{
    // Only the value 1 grants the right; with any other value the button works just while its
    // weight is 0.
    return permiteEstornar == 1 || pesoDoBotao == 0;
}

QString MensagemSemPermissaoEstorno(qlonglong idCategoria, const QString& categoria)
{
    return QStringLiteral("Atenção! Operação não permitida, usuário sem permissão de estorno na Categoria de Pesagem ") +
           QString::number(idCategoria) + QLatin1Char('-') + categoria;
}

QString MensagemRomaneioFaturado(double idPesagem)
{
    return QStringLiteral("Atenção! A Pesagem não pode ser alterada, romaneio ") +
           QString::number(idPesagem, 'f', 0) + QStringLiteral(" já foi faturado.");
}

bool TaraBloqueadaPeloBruto(const QDateTime& dataTara, const QDateTime& dataBruto, double pesoBruto, double pesoTara)
{
    // Without a tare this is a first capture, and without a gross weight there is nothing to
    // reverse first, so neither case blocks, whatever the dates say.
    if (pesoBruto == 0 || pesoTara == 0)
        return false;
    if (!dataTara.isValid())
        return dataBruto.isValid();  // empty is earlier than any date, and not earlier than itself
    // The comparison is strict: a tare of 08:00 is blocked by a gross of 09:00, but not by one of
    // 08:00 or 07:00.
    return dataBruto.isValid() && dataTara < dataBruto;
}

AcaoAoVivo AcaoCapturaAoVivo(double pesoDoBotao, bool editorVazio)
{
    // A weight whose editor is still empty is read again rather than reversed; both conditions
    // must hold for a reversal.
    return pesoDoBotao != 0 && !editorVazio ? AcaoAoVivo::Estornar : AcaoAoVivo::Ler;
}

Visual VisualModoUnico(double peso, bool /*editHabilitado*/, int /*permiteAlterar*/)
{
    // The look follows the weight: reversal where there is one to reverse, reading otherwise.
    return peso != 0 ? Visual::Estorno : Visual::Leitura;
}

Visual VisualModoAmbos(double peso, int /*permiteAlterar*/, int /*permiteEstornar*/)
{
    // The reversal look only where there is a weight to reverse; else the button reads (and
    // a look left by the weighing shown before never stays).
    return peso != 0 ? Visual::Estorno : Visual::Leitura;
}

QString NumeroCurto(double valor, const QLocale& locale)
{
    // Works on a copy and adds to its options, so the caller's locale and its other number options
    // stay as they were.
    QLocale l(locale);
    l.setNumberOptions(l.numberOptions() | QLocale::OmitGroupSeparator);
    // Whole numbers of any size stay in plain notation (the general form would switch to an
    // exponent from seven digits on).
    if (std::abs(valor) < 1e15 && valor == std::trunc(valor))
        return l.toString(qlonglong(valor));
    // Fractions, and whole values from 1e15 up, come here; the bound above also keeps the integer
    // cast within range.
    return l.toString(valor, 'f', QLocale::FloatingPointShortest);
}

ResultadoTara VerificarToleranciaTara(int confereFaturamento, double validaVeiculo, double V, double T, double P,
                                      const QLocale& locale)
{
    ResultadoTara r;
    // When switched off, the result keeps its defaults: Desligada, difference 0 and no message.
    if (confereFaturamento != 1 || validaVeiculo != 1)
        return r;
    // L is the tolerance as a weight: V = 9500 and P = 2 give L = 190, so tares from 9310 to 9690
    // are within it.
    const double L = V * P / 100.0;
    // Only the difference uses the tare rounded to four decimals; the band tests below compare T
    // as it came.
    const double t = std::round(T * 10000.0) / 10000.0;
    r.diferenca = t > V ? t - V : (t < V ? V - t : 0.0);
    // With T = 9300 the difference is 200, above 190, and 9310 > 9300, so the result is Menor with
    // limit 9310. A tare exactly on the limit is Dentro.
    if (V - L > T && L < r.diferenca) {
        r.situacao = SituacaoTara::Menor;
        r.limite = V - L;
        r.mensagem = QStringLiteral("A tara pesada está menor do que a permitida(") + NumeroCurto(r.limite, locale) +
                     QStringLiteral("), deve-se justificar!");
    } else if (T > V + L && L < r.diferenca) {
        r.situacao = SituacaoTara::Maior;
        r.limite = V + L;
        r.mensagem = QStringLiteral("A tara pesada está maior do que a permitida(") + NumeroCurto(r.limite, locale) +
                     QStringLiteral("), deve-se justificar!");
    } else {
        r.situacao = SituacaoTara::Dentro;
    }
    return r;
}

Limites LimitesCarga(double maximoEmpresa, double minimoEmpresa, std::optional<Limites> frota)
{
    // The fleet pair is taken whole or not at all: with one side at 0, both limits come from the
    // company.
    if (frota && frota->maior > 0 && frota->menor > 0)
        return *frota;
    return Limites{maximoEmpresa, minimoEmpresa};
}

ResultadoCarga CompararCarga(double liquido, double expedido, const Limites& limites)
{
    ResultadoCarga r;
    r.diferenca = liquido - expedido;
    // Both tests are strict, so a difference equal to a limit is accepted. With limits of 300 over
    // and 200 under, +300 and -200 pass, while +301 and -201 diverge.
    r.divergente = r.diferenca > limites.maior || r.diferenca < -limites.menor;
    r.nDiferencaPeso = r.divergente ? r.diferenca : 0.0;
    return r;
}

QString FormatarCarga(double valor, const QLocale& locale)
{
    return FormatFloat(QStringLiteral("###,###,##0.0"), valor, locale);
}

PaineisDetalhe RegraLayout(const QString& layout, bool G, bool D, bool F)
{
    // A layout name not matched below keeps these defaults, and each branch changes only the
    // panels it names.
    PaineisDetalhe p;  // the initial state
    if (layout == QLatin1String("LAYOUT_B") || layout == QLatin1String("LAYOUT_C")) {
        p.PnlTaraVeiculo = F;
        p.pnlDadosClassificacaoGraos = G;
        p.pnlDocumentoControle = D;
    } else if (layout == QLatin1String("LAYOUT_A")) {
        p.PnlDetalhes = G || D || F;
        p.pnlDadosAdicionais = G && D;
        p.PnlTaraVeiculo = F;
        p.pnlDadosClassificacaoGraos = G;
        p.pnlDocumentoControle = D;
    } else if (layout == QLatin1String("LAYOUT_D")) {
        // The tare panel is hidden only when G, D and F are all false.
        p.PnlTaraVeiculo = (!G && !D) ? F : true;
    }
    return p;
}

int AlturaNaTela(int altura, int alturaDisponivel)
{
    // A free height of 768 caps a form of 900 at 736; with 0 the height passes unchanged.
    return alturaDisponivel > 0 ? std::min(altura, alturaDisponivel - kMolduraJanela) : altura;
}

int LarguraNaTela(int largura, int larguraDisponivel)
{
    return larguraDisponivel > 0 ? std::min(largura, larguraDisponivel - kBordaJanela) : largura;
}

int AlturaFormulario(const AlturasDetalhe& a, const PaineisDetalhe& v, bool itemVisivel)
{
    // These three heights and the fixed 67 count whichever panels are visible; a hidden panel
    // below adds 0.
    int h = a.visor + a.pesagens + a.cabecalho + 67;
    const int tara = v.PnlTaraVeiculo ? a.taraVeiculo : 0;
    const int adicionais = v.pnlDadosAdicionais ? a.adicionais : 0;
    // Sharing a row, the taller panel sets the height: 60 and 90 add 90, but 150 when stacked.
    h += a.taraAoLadoDosAdicionais ? std::max(tara, adicionais) : tara + adicionais;
    // Grain classification and the control document stand side by side.
    h += std::max(v.pnlDadosClassificacaoGraos ? a.graos : 0, v.pnlDocumentoControle ? a.documento : 0);
    if (itemVisivel)
        h += std::max(kAlturaItens, a.itens);
    return h;
}

std::optional<QString> RecusaConferenciaBruto(double pesoBruto)
{
    if (pesoBruto == 0)
        return QStringLiteral("Não é possível conferir o Peso Bruto, pois o mesmo ainda não foi capturado! Verifique! ");
    return std::nullopt;
}

std::optional<QString> RecusaConferenciaTara(double pesoBruto, double tara)
{
    // The gross weight is tested first, so its refusal wins even when the tare is missing too.
    if (pesoBruto > 0)
        return QStringLiteral("Não é possível conferir a Tara pois o Peso Bruto já foi capturado! Verifique! ");
    if (tara == 0)
        return QStringLiteral("Não é possível conferir a Tara pois a mesma ainda não foi capturada! Verifique! ");
    return std::nullopt;
}

} // namespace detalhe
