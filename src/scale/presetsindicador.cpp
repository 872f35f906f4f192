#include "scale/presetsindicador.h"

#include "framework/db/query.h"

#include <stdexcept>

namespace {

QList<PresetIndicador> Montar()
{
    QList<PresetIndicador> lista;

    // Toledo continuous output: STX, status words A, B, C, six weight digits, six tare digits,
    // CR, and an optional checksum byte (recognised by the framer when the model is TOLEDO).
    // Status word B is '0' for a positive gross weight in kg at rest; the motion bit makes it
    // '8', a negative or net weight or one over capacity another character, so none of those
    // is ever taken as stable.
    PresetIndicador toledo;
    toledo.id = QStringLiteral("toledo");
    toledo.nome = QStringLiteral("Toledo contínuo (STX, status, peso, tara, CR)");
    toledo.exemplo = QStringLiteral("<STX>*0 012340000000<CR>");
    toledo.CaracterInicio = 0x02;
    toledo.CaracterFim = '\r';
    toledo.PosicoesInicioPeso = 5;
    toledo.TamanhoString = 6;
    toledo.PosicoesInicioEstab = 3;
    toledo.CaracterEstab = QStringLiteral("0");
    toledo.simulador.tipo = FormatoLeitura::Tipo::Toledo;
    toledo.simulador.bitKg = true;
    lista.append(toledo);

    // ASCII line "ST,GS,+0012340kg" CR LF: ST stable, US moving, OL over capacity. The weight
    // field is the seven characters after the sign.
    PresetIndicador stgs;
    stgs.id = QStringLiteral("st-gs");
    stgs.nome = QStringLiteral("ASCII \"ST,GS,+0012340kg\" (cabeçalho ST/US, CR LF)");
    stgs.exemplo = QStringLiteral("ST,GS,+0012340kg<CR><LF>");
    stgs.CaracterFim = '\n';
    stgs.PosicoesInicioPeso = 8;
    stgs.TamanhoString = 7;
    stgs.PosicoesInicioEstab = 1;
    stgs.CaracterEstab = QStringLiteral("S");
    stgs.simulador.tipo = FormatoLeitura::Tipo::StGs;
    lista.append(stgs);

    // Fixed-width line with a stability letter (SICS style): "S S" at rest, "S D" moving, the
    // weight right-aligned in ten characters, the unit, CR LF.
    PresetIndicador sics;
    sics.id = QStringLiteral("sics");
    sics.nome = QStringLiteral("Linha fixa \"S S      12340 kg\" (letra S/D, CR LF)");
    sics.exemplo = QStringLiteral("S S      12340 kg<CR><LF>");
    sics.CaracterFim = '\n';
    sics.PosicoesInicioPeso = 5;
    sics.TamanhoString = 10;
    sics.PosicoesInicioEstab = 3;
    sics.CaracterEstab = QStringLiteral("S");
    sics.simulador.tipo = FormatoLeitura::Tipo::Generico;
    sics.simulador.modelo = QStringLiteral("S {S} {B10} kg{CR}{LF}");
    sics.simulador.caracterEstavel = u'S';
    sics.simulador.caracterMovimento = u'D';
    lista.append(sics);

    return lista;
}

} // namespace

const QList<PresetIndicador>& PresetsIndicador()
{
    static const QList<PresetIndicador> lista = Montar();
    return lista;
}

const PresetIndicador* PresetPorId(const QString& id)
{
    for (const PresetIndicador& p : PresetsIndicador())
        if (p.id == id)
            return &p;
    return nullptr;
}

TParametrizacaoPeriferico AplicarPreset(TParametrizacaoPeriferico p, const PresetIndicador& preset)
{
    p.CaracterInicio = preset.CaracterInicio;
    p.CaracterFim = preset.CaracterFim;
    p.PosicoesInicioPeso = preset.PosicoesInicioPeso;
    p.TamanhoString = preset.TamanhoString;
    p.NumeroDecimais = preset.NumeroDecimais;
    p.PosicoesInicioEstab = preset.PosicoesInicioEstab;
    p.CaracterEstab = preset.CaracterEstab;
    p.UtilizaEstabilizacaoBalanca = preset.UtilizaEstabilizacaoBalanca;
    p.QuantidadeVerificacaoPeso = preset.QuantidadeVerificacaoPeso;
    return p;
}

const PresetIndicador* PresetDaConfiguracao(const TParametrizacaoPeriferico& p)
{
    for (const PresetIndicador& x : PresetsIndicador())
        if (x.CaracterInicio == p.CaracterInicio && x.CaracterFim == p.CaracterFim &&
            x.PosicoesInicioPeso == p.PosicoesInicioPeso && x.TamanhoString == p.TamanhoString &&
            x.NumeroDecimais == p.NumeroDecimais && x.PosicoesInicioEstab == p.PosicoesInicioEstab &&
            x.CaracterEstab == p.CaracterEstab && x.UtilizaEstabilizacaoBalanca == p.UtilizaEstabilizacaoBalanca &&
            x.QuantidadeVerificacaoPeso == p.QuantidadeVerificacaoPeso)
            return &x;
    return nullptr;
}

void GravarPresetEstacao(const TParametrizacaoPeriferico& p, const PresetIndicador& preset)
{
    const bool item = p.id_parametro_balanca_item.toLongLong() != 0;
    Query q;
    q.SetSQL(QStringList{
        item ? QStringLiteral("UPDATE zanto_pcp.parametro_balanca_item")
             : QStringLiteral("UPDATE zanto_pcp.parametro_balanca"),
        QStringLiteral("   SET inicio_string = :INICIO_STRING, fim_string = :FIM_STRING,"),
        QStringLiteral("       posicoes_peso = :POSICOES_PESO, tamanho_string = :TAMANHO_STRING,"),
        QStringLiteral("       numero_decimais = :NUMERO_DECIMAIS, posicoes_estab = :POSICOES_ESTAB,"),
        QStringLiteral("       caracter_estab = :CARACTER_ESTAB,"),
        QStringLiteral("       utiliza_estabilizacao_balanca = :UTILIZA_ESTABILIZACAO_BALANCA,"),
        QStringLiteral("       quantidade_verificacao_peso = :QUANTIDADE_VERIFICACAO_PESO"),
        item ? QStringLiteral(" WHERE id_parametro_balanca_item = :ID")
             : QStringLiteral(" WHERE id_parametro_balanca = :ID"),
    });
    q.SetParam(QStringLiteral("INICIO_STRING"), preset.CaracterInicio);
    q.SetParam(QStringLiteral("FIM_STRING"), preset.CaracterFim);
    q.SetParam(QStringLiteral("POSICOES_PESO"), preset.PosicoesInicioPeso);
    q.SetParam(QStringLiteral("TAMANHO_STRING"), preset.TamanhoString);
    q.SetParam(QStringLiteral("NUMERO_DECIMAIS"), preset.NumeroDecimais);
    q.SetParam(QStringLiteral("POSICOES_ESTAB"), preset.PosicoesInicioEstab);
    q.SetParam(QStringLiteral("CARACTER_ESTAB"), preset.CaracterEstab);
    q.SetParam(QStringLiteral("UTILIZA_ESTABILIZACAO_BALANCA"), preset.UtilizaEstabilizacaoBalanca);
    q.SetParam(QStringLiteral("QUANTIDADE_VERIFICACAO_PESO"), preset.QuantidadeVerificacaoPeso);
    q.SetParam(QStringLiteral("ID"), item ? p.id_parametro_balanca_item.toLongLong() : p.id_parametro_balanca.toLongLong());
    q.ExecSQL();
    if (q.RowsAffected() != 1)
        throw std::runtime_error("a configuração da balança desta estação não foi encontrada");
}
