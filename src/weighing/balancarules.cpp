/*
 * Answers the list's questions from plain values, without touching a widget or the database and
 * without keeping state between calls. AbaDaPesagem sorts a weighing into a tab through
 * PesagemFechada. ColunasDaAba joins a tab's own columns to the shared ones from bandas, whose
 * band numbers index the titles of BandasDaAba. Hidden columns among them carry the flags that the
 * row colours depend on. The plate search compares both sides in the form PlacaDeBusca produces.
 */
#include "weighing/balancarules.h"

#include "weighing/maintable.h"

QString SituacaoDaAba(AbaBalanca aba)
{
    // There is no default, so compilers can warn when a new tab is not handled; Canceladas leaves
    // the switch for the final return.
    switch (aba) {
    case AbaBalanca::Pendentes:
        return QStringLiteral("P");
    case AbaBalanca::Fechadas:
        return QStringLiteral("F");
    case AbaBalanca::Canceladas:
        break;
    }
    return QStringLiteral("C");
}

// Zero stands for a weight not yet taken.
bool PesagemFechada(double bruto, double tara) { return bruto != 0 && tara != 0; }

// With a partial gross of 18000, no final gross and a tare of 9000 a net weight exists, yet
// PesagemFechada is false and the weighing stays among the pending ones.
bool LiquidoExiste(double bruto, double brutoParcial, double tara)
{
    return tara != 0 && (bruto != 0 || brutoParcial != 0);
}

// Cancellation is tested first: gross 30000 and tare 12000 give Fechadas, but Canceladas once
// cancelado is 1.
AbaBalanca AbaDaPesagem(double bruto, double tara, int cancelado)
{
    if (cancelado == 1)
        return AbaBalanca::Canceladas;
    return PesagemFechada(bruto, tara) ? AbaBalanca::Fechadas : AbaBalanca::Pendentes;
}

bool ExcluiHabilitado(AbaBalanca aba, int linhas, bool noDeleteBase)
{
    return aba == AbaBalanca::Pendentes && linhas > 0 && !noDeleteBase;
}

bool CancelaHabilitado(AbaBalanca aba) { return aba == AbaBalanca::Fechadas; }

bool TicketHabilitado(double liquido) { return liquido > 0; }

bool LiberarDivergenciaHabilitado(int confereFaturamento, int existeDivergencia)
{
    return confereFaturamento == 1 && existeDivergencia == 1;
}

// The order sets the priority. For a compared category, an existing divergence is red even if
// divergenciaLiberada is 1; green needs existeDivergencia at 0 and the release at 1. Other
// categories keep the grid's colour whatever the flags say.
QColor CorDaLinhaFechadas(int confereFaturamento, int existeDivergencia, int divergenciaLiberada)
{
    if (confereFaturamento != 1)
        return {};
    if (existeDivergencia == 1)
        return QColor(Qt::red);
    if (divergenciaLiberada == 1)
        return CorDivergenciaLiberada;
    return {};
}

// Red wins over blue when a row has both a divergence and a pending exit. The comparison is exact,
// so only "Sim" in this spelling counts.
QColor CorDaLinhaCanceladas(int confereFaturamento, int existeDivergencia, const QString& pendenteSaida)
{
    if (confereFaturamento != 1)
        return {};
    if (existeDivergencia == 1)
        return QColor(Qt::red);
    if (pendenteSaida == QLatin1String("Sim"))
        return QColor(Qt::blue);
    return {};
}

// The typed mark replaces the column's tint, and only in its own column: a typed tare leaves the
// gross cell light yellow.
QColor FundoDaCelula(EstiloColuna estilo, bool brutoDigitado, bool taraDigitada)
{
    if ((estilo == EstiloColuna::Bruto && brutoDigitado) || (estilo == EstiloColuna::Tara && taraDigitada))
        return CorPesoDigitado;
    return FundoDaColuna(estilo);
}

QColor FundoDaColuna(EstiloColuna estilo)
{
    switch (estilo) {
    case EstiloColuna::Bruto:
        return QColor(255, 255, 210);  // light yellow
    case EstiloColuna::Tara:
        return QColor(215, 255, 255);  // light cyan
    default:
        return {};
    }
}

namespace {
using namespace MainTableField;

// The values follow the order of ColunaBalanca: field, caption, band, readOnly, estilo, hidden.
// Where the field name also serves as the title, the constant is given twice.
ColunaBalanca numero() { return {NumeroPesagem, QStringLiteral("Nº Pesagem"), 0, true, EstiloColuna::Normal, false}; }
ColunaBalanca placa() { return {Placa, Placa, 0, true, EstiloColuna::Normal, false}; }
ColunaBalanca bruto() { return {PesoBruto, PesoBruto, 0, true, EstiloColuna::Bruto, false}; }
ColunaBalanca horarioPeso() { return {HorarioPeso, HorarioPeso, 0, true, EstiloColuna::Bruto, false}; }
ColunaBalanca tara() { return {Tara, Tara, 0, true, EstiloColuna::Tara, false}; }
ColunaBalanca horarioTara() { return {HorarioTara, QStringLiteral("Horário"), 0, true, EstiloColuna::Tara, false}; }
ColunaBalanca liquido() { return {Liquido, Liquido, 0, true, EstiloColuna::Liquido, false}; }
ColunaBalanca pendenteSaida()
{
    return {QStringLiteral("PENDENTE_SAIDA"), QStringLiteral("Saída Pendente"), 0, true, EstiloColuna::Normal, false};
}
ColunaBalanca statusVeiculo()
{
    return {QStringLiteral("STATUS_VEICULO"), QStringLiteral("Status Veículo"), 0, false, EstiloColuna::Normal, false};
}
// "Data" and the user caption repeat across bands, so only the band or the field tells these
// columns apart.
QList<ColunaBalanca> bandas(bool cancelamento)
{
    QList<ColunaBalanca> out{
        {QStringLiteral("DATA_CRIACAO"), QStringLiteral("Data"), 1, true, EstiloColuna::Normal, false},
        {Usuario, Usuario, 1, true, EstiloColuna::Normal, false},
        {QStringLiteral("DATA_ALTERACAO"), QStringLiteral("Data"), 2, false, EstiloColuna::Normal, false},
        {QStringLiteral("USUARIO_ALTERACAO"), Usuario, 2, false, EstiloColuna::Normal, false},
    };
    // Band 3 has a title only in the Canceladas list of BandasDaAba, so these columns must not be
    // added for the other tabs.
    if (cancelamento)
        out << ColunaBalanca{QStringLiteral("DATA_CANCELAMENTO"), QStringLiteral("Data"), 3, false,
                             EstiloColuna::Normal, false}
            << ColunaBalanca{QStringLiteral("USUARIO_CANCELAMENTO"), Usuario, 3, false, EstiloColuna::Normal, false};
    // Band -1 lies outside the titles, which suits columns that are never shown; their values feed
    // the row colours and LiberarDivergenciaHabilitado.
    out << ColunaBalanca{QStringLiteral("CONFERE_FATURAMENTO"), QStringLiteral("CONFERE_FATURAMENTO"), -1, true,
                         EstiloColuna::Normal, true}
        << ColunaBalanca{QStringLiteral("EXISTE_DIVERGENCIA"), QStringLiteral("EXISTE_DIVERGENCIA"), -1, true,
                         EstiloColuna::Normal, true};
    return out;
}
} // namespace

QList<ColunaBalanca> ColunasDaAba(AbaBalanca aba)
{
    switch (aba) {
    case AbaBalanca::Pendentes:
        return QList<ColunaBalanca>{numero(), placa(), bruto(), horarioPeso(), tara(), horarioTara(), liquido(),
                                    pendenteSaida(), statusVeiculo()} +
               bandas(false);
    case AbaBalanca::Fechadas:
        return QList<ColunaBalanca>{
                   numero(), placa(), bruto(), horarioPeso(), tara(), horarioTara(), liquido(),
                   {QStringLiteral("PESO_CARREGADO"), QStringLiteral("Peso Carregado"), 0, false,
                    EstiloColuna::Normal, false},
                   {QStringLiteral("DIFERENCA_CARGA"), QStringLiteral("Diferença Carga"), 0, false,
                    EstiloColuna::Normal, false}} +
               bandas(false);
    case AbaBalanca::Canceladas:
        break;
    }
    // The weights lead here, so the weighing number is at index 3 instead of 0. Find a column by
    // its field, not by a fixed position.
    return QList<ColunaBalanca>{bruto(), horarioPeso(), tara(), numero(), placa(), horarioTara(), statusVeiculo(),
                                liquido(), pendenteSaida()} +
           bandas(true);
}

// The position in the list is the band number used in ColunasDaAba; entry 0 is the untitled band
// and must stay, or the titles would shift.
QStringList BandasDaAba(AbaBalanca aba)
{
    switch (aba) {
    case AbaBalanca::Pendentes:
        return {QString(), QStringLiteral("Criação"), QStringLiteral("Ultima Alteração")};
    case AbaBalanca::Fechadas:
        return {QString(), QStringLiteral("Criação"), QStringLiteral("Última Alteração")};
    case AbaBalanca::Canceladas:
        break;
    }
    return {QString(), QStringLiteral("Criação"), QStringLiteral("Alteração"), QStringLiteral("Cancelamento")};
}

QString PerguntaCancelamento(qlonglong numero)
{
    return QStringLiteral("Confirma o cancelamento da Pesagem %1?").arg(numero);
}

QString AvisoPesagemAlteradaNaLista(bool exclusao)
{
    return QStringLiteral("Esta pesagem foi alterada por outra estação depois que a lista foi lida. Nada foi %1; a "
                          "lista foi atualizada.")
        .arg(exclusao ? QStringLiteral("excluído") : QStringLiteral("cancelado"));
}

QString AvisoPesagemExcluidaNaLista(bool exclusao)
{
    return QStringLiteral("Esta pesagem foi excluída por outra estação depois que a lista foi lida. Nada foi %1; a "
                          "lista foi atualizada.")
        .arg(exclusao ? QStringLiteral("excluído") : QStringLiteral("cancelado"));
}

QString AvisoRomaneio(const QString& romaneio)
{
    return QStringLiteral("Não foi possível cancelar a Pesagem porque ela já está vinculada ao Romaneio %1!").arg(romaneio);
}

QString AvisoRecepcao(const QString& recepcao)
{
    return QStringLiteral("Não foi possível cancelar a Pesagem porque ela já está vinculada a Recepção de Produtos %1!")
        .arg(recepcao);
}

QString AvisoNotaSaida(const QString& nota, const QDateTime& emissao)
{
    // The two-argument arg() fills both places in one pass, so a "%2" inside the invoice text
    // would not be replaced in turn.
    return QStringLiteral("Não foi possível cancelar a Pesagem porque ela já está vinculada a Nota de Saída %1, de %2!")
        .arg(nota, TextoDataHora(emissao));
}

QString TextoDataHora(const QDateTime& value)
{
    if (!value.isValid())
        return {};
    // Midnight counts as having no time, so a value at exactly 00:00:00 shows the day alone.
    if (value.time().msecsSinceStartOfDay() == 0)
        return value.toString(QStringLiteral("dd/MM/yyyy"));
    return value.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

// "abc-1d23" becomes "ABC1D23"; input made only of spaces or punctuation becomes empty, which
// LinhaDaPlaca answers with -1.
QString PlacaDeBusca(const QString& digitada)
{
    QString out;
    for (const QChar c : digitada)
        if (c.isLetterOrNumber())
            out += c.toUpper();
    return out;
}

// procurada must already have passed through PlacaDeBusca, since only the list's plates are
// normalised here.
int LinhaDaPlaca(const QStringList& placas, const QString& procurada)
{
    if (procurada.isEmpty())
        return -1;
    int contem = -1;
    for (int i = 0; i < placas.size(); ++i) {
        const QString placa = PlacaDeBusca(placas[i]);
        if (placa == procurada)
            return i;
        // Keeps the first partial match but goes on looking for an exact one: seeking "BC1234" in
        // "ABC-1234", "BC-1234" notes row 0 and then returns row 1.
        if (contem < 0 && placa.contains(procurada))
            contem = i;
    }
    return contem;
}

QString MsgPlacaNaoEncontrada(const QString& placa)
{
    return QStringLiteral("Nenhuma pesagem da placa %1 nesta empresa, categoria e período.").arg(placa);
}
