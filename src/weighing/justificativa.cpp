/*
 * Supplies the wording, figures, panel widths and SQL needed to release a weight divergence and
 * tell the superiors about it. Nothing here runs a query or keeps state: SQL goes back to the
 * caller as lists of lines, with named parameters still to be bound. For the notice, the addresses
 * selected by DestinatariosSQL suit ListaDestinatarios, and the lines of ModeloNotificacaoPeso,
 * once joined, suit CorpoNotificacaoSQL.
 */
#include "weighing/justificativa.h"

#include "framework/db/queryformat.h"

#include <cmath>

namespace justificativa {

QString MsgDiferencaPeso() { return QStringLiteral("\"Diferença de peso maior que o limite permitido\""); }

QString MsgJustificativaCurta()
{
    return QStringLiteral("A justificativa deverá conter pelo menos 10 (Dez) caracteres!");
}

QString MsgErroGravar(const QString& erro)
{
    return QStringLiteral("Operação Cancelada! Erro ao gravar justificativa. ") + QLatin1Char('\n') + erro;
}

// Only the outer blanks are dropped; blanks between words count towards the minimum.
bool JustificativaSuficiente(const QString& texto) { return texto.trimmed().size() >= kTamanhoMinimo; }

QStringList Cabecalhos()
{
    return {QStringLiteral("Pesagem Caminhão"), QStringLiteral("Peso Carregamento"), QStringLiteral("Diferença"),
            QStringLiteral("Limite Maior"), QStringLiteral("Limite Menor")};
}

// The figures must stay in the order of Cabecalhos, the larger limit before the smaller, since
// only position ties a figure to its heading.
QStringList Valores(const TDadosJustificativa& d, const QLocale& locale)
{
    const QString inteiro = QStringLiteral("###,###,##0");
    const QString decimal = QStringLiteral("###,###,##0.000");
    const QString kg = QStringLiteral(" Kg");
    return {FormatFloat(inteiro, d.pesagem1, locale) + kg, FormatFloat(decimal, d.pesagem2, locale) + kg,
            FormatFloat(decimal, d.diferenca, locale) + kg, FormatFloat(inteiro, d.limiteMaior, locale) + kg,
            FormatFloat(inteiro, d.limiteMenor, locale) + kg};
}

QList<int> LargurasColunas(int largura, int n)
{
    QList<int> out;
    if (n <= 0)
        return out;
    // Rounding may gain or lose a few pixels, which the last panel absorbs so that the sum stays
    // exact: 103 over 5 gives 21 four times, then 19.
    const int parte = int(std::lround(double(largura) / n));
    for (int i = 0; i < n - 1; ++i)
        out << parte;
    out << largura - parte * (n - 1);
    return out;
}

QStringList LiberarDivergenciaSQL()
{
    return {QStringLiteral("SELECT /*PRG#8978*/ pkg_pesagem.liberar_divergencia(CAST(:ID_PESAGEM AS numeric),"),
            QStringLiteral("       CAST(:JUSTIFICATIVA AS varchar)) AS \"LIBERADOS\"")};
}

QStringList ParametrosEmailSQL()
{
    return {QStringLiteral("select e.codigo_empresa, e.host_pop, e.host_smtp, e.porta_pop, e.email, e.senha,"),
            QStringLiteral("       e.porta_smtp, e.possui_conexao_segura_ssl, e.utiliza_autenticacao_servidor,"),
            QStringLiteral("       e.gravar_senha_autenticacao"),
            QStringLiteral("  from pkg_pesagem.parametros_email(CAST(:codigo_empresa AS numeric)) e")};
}

// The user is matched as the subordinate (f) and the addresses are those of the superior (s).
// Using "in" keeps an address from repeating when a superior is reached twice. The ordering
// matters: it settles which addresses ListaDestinatarios keeps when they do not all fit.
QStringList DestinatariosSQL()
{
    return {QStringLiteral("select e.email AS \"EMAIL\""),
            QStringLiteral("  from zanto_ven.entidade_email e"),
            QStringLiteral(" where e.tipo_mail   = 'PE'"),
            QStringLiteral("   and e.id_entidade in (select s.id_entidade"),
            QStringLiteral("                           from zanto_rh.funcionario_subordinado fs"),
            QStringLiteral("                           join zanto_rh.funcionario f on fs.codigo_subordinado = f.codigo_funcionario"),
            QStringLiteral("                           join zanto_rh.funcionario s on fs.codigo_funcionario = s.codigo_funcionario"),
            QStringLiteral("                          where f.username            = trim(:usuario))"),
            QStringLiteral(" order by e.id_entidade_email")};
}

QString ListaDestinatarios(const QStringList& emails)
{
    QString out;
    for (const QString& e : emails) {
        const QString item = e + QLatin1Char(';');
        // The separator counts towards the limit. With addresses of 100 characters, two take 202
        // and a third would make 303, so the loop stops there, even if a later, shorter address
        // would fit.
        if (out.size() + item.size() > kTamanhoDestinatarios)
            break;
        out += item;
    }
    return out;
}

QString Assunto(const QString& romaneio)
{
    return QStringLiteral("Liberação Romaneio ") + romaneio + QStringLiteral(" com divergência de peso");
}

// The lines form one SQL expression, not plain text: each piece but the last ends in "||", and the
// empty lines at the end add nothing to it. Concatenating a null yields null, so a single null
// parameter would empty the whole body.
QStringList ModeloNotificacaoPeso()
{
    return {
        QStringLiteral("'Em ' || to_char(CAST(:data AS timestamp), 'dd/mm/yyyy hh24:mi:ss') || ' o usuário ' || "
                       "CAST(:usuario AS text) ||', liberou para faturamento o romaneio ' || CAST(:romaneio AS text) "
                       "|| ' que apresenta uma diferença de pesagem no Balanção de ' || "
                       "to_char(CAST(:diferenca AS numeric), '999999D999') || ' kg. ' || CHR(13) ||"),
        QStringLiteral("CHR(13) ||"),
        QStringLiteral("'Peso Balanção:     ' || to_char(CAST(:balancao AS numeric), '999999') || ' kg '|| CHR(13) ||"),
        QStringLiteral("'Peso Carregamento: ' || to_char(CAST(:carregamento AS numeric), '999999D999') || ' kg ' "
                       "|| CHR(13) ||"),
        QStringLiteral("CHR(13) ||"),
        QStringLiteral("'Justificativa da liberação: ' || CAST(:justificativa AS text) || CHR(13) ||"),
        QStringLiteral("CHR(13) ||"),
        QStringLiteral("'Para maiores detalhes sobre as diferenças apresentadas, utilizar o  \"Relatório de "
                       "Divergências Balanção X Carregamento\"'"),
        QString(),
        QString(),
    };
}

// The template is placed in the statement as an expression, not bound as a value, so its own
// parameters become parameters of this select.
QStringList CorpoNotificacaoSQL(const QString& modelo)
{
    return {QStringLiteral("select ") + modelo + QStringLiteral(" AS corpo")};
}

QString MsgLiberada(double idPesagem, AvisoSuperiores aviso)
{
    // The number is held as a double; the cast prints it as a whole number, where a large double
    // could come out in exponent form.
    QString texto = QStringLiteral("Divergência da pesagem %1 liberada.").arg(qlonglong(idPesagem));
    switch (aviso) {
    case AvisoSuperiores::Enviando:
        return texto + QStringLiteral("\n\nO aviso aos superiores está sendo enviado por e-mail.");
    case AvisoSuperiores::SemConfiguracaoEmail:
        return texto + QStringLiteral("\n\nNenhum aviso foi enviado aos superiores: a empresa não tem configuração "
                                      "de e-mail.");
    case AvisoSuperiores::SemDestinatarios:
        // Leaves the switch for the last return, which also keeps a return on every path.
        break;
    }
    return texto + QStringLiteral("\n\nNenhum aviso foi enviado: nenhum superior do usuário tem e-mail cadastrado.");
}

} // namespace justificativa
