// The release's rules without a screen: the justification's length, the dialog's figures and
// columns, the recipient list, and the mail body the database evaluates from the template.
#include "framework/db/query.h"
#include "support/testdb.h"
#include "weighing/justificativa.h"

using namespace justificativa;

// Pins the rules around releasing a weighing, first as plain function calls on literal tables and
// then through a live query. The early tests need no database; the last one, on the DatabaseTest
// fixture, binds values into the template's SQL and compares the text the server returns. No data
// passes from one test to another.
TEST(Justificativa, TenCharactersAfterTrimming)
{
    // Blanks, tabs and line breaks at the ends do not count, but inner spaces do: "  carga ok 1 "
    // trims to "carga ok 1", which is exactly ten characters and is accepted.
    struct Caso {
        const char* texto;
        bool aceita;
    } casos[] = {{"123456789", false},     {"   123456789   ", false}, {"\n\t123456789 \n", false},
                 {"1234567890", true},     {"  carga ok 1 ", true},     {"", false}};
    for (const Caso& c : casos)
        EXPECT_EQ(JustificativaSuficiente(QString::fromUtf8(c.texto)), c.aceita) << c.texto;
}

TEST(Justificativa, FiguresAndColumnWidths)
{
    TDadosJustificativa d;
    d.pesagem1 = 21080;
    d.pesagem2 = 20000.5;
    d.diferenca = -1080.25;
    d.limiteMaior = 300;
    d.limiteMenor = 1200;
    // The locale is passed in, so the machine's default does not matter. A whole figure shows no
    // decimals, while a fraction is padded to three: 20000.5 becomes "20.000,500 Kg".
    EXPECT_EQ(Valores(d, QLocale(QStringLiteral("pt_BR"))),
              (QStringList{QStringLiteral("21.080 Kg"), QStringLiteral("20.000,500 Kg"), QStringLiteral("-1.080,250 Kg"),
                           QStringLiteral("300 Kg"), QStringLiteral("1.200 Kg")}));
    EXPECT_EQ(Cabecalhos().size(), 5);

    struct Caso {
        int largura;
        QList<int> larguras;
    } casos[] = {{500, {100, 100, 100, 100, 100}},
                 {503, {101, 101, 101, 101, 99}},  // 100.6 rounds up; the last takes the rest
                 {502, {100, 100, 100, 100, 102}},
                 {0, {0, 0, 0, 0, 0}}};
    // The widths must add up to the total. For 502 a fifth is 100.4, rounded down to 100 four
    // times, which leaves 102 for the last column.
    for (const Caso& c : casos)
        EXPECT_EQ(LargurasColunas(c.largura), c.larguras) << c.largura;
}

TEST(Justificativa, RecipientsEachFollowedBySemicolonNeverACutAddress)
{
    EXPECT_EQ(ListaDestinatarios({QStringLiteral("a@x.example"), QStringLiteral("b@x.example"),
                                  QStringLiteral("c@x.example")}),
              QStringLiteral("a@x.example;b@x.example;c@x.example;"));
    EXPECT_EQ(ListaDestinatarios({}), QString());
    // 20 addresses of 19 characters + ";" = 400: 12 fit in 255 (240), the 13th would be cut.
    QStringList muitos;
    // The formatted text is 20 characters long, so left(19) brings each address to the length that
    // the arithmetic above uses.
    for (int i = 0; i < 20; ++i)
        muitos << QStringLiteral("sup%1@planta.example").arg(i, 2, 10, QLatin1Char('0')).left(19);
    const QString lista = ListaDestinatarios(muitos);
    EXPECT_LE(lista.size(), kTamanhoDestinatarios);
    // The list ends in a semicolon, so the empty part after it has to be skipped before comparing
    // with the first twelve addresses.
    EXPECT_EQ(lista.split(QLatin1Char(';'), Qt::SkipEmptyParts), muitos.mid(0, 12));
    EXPECT_TRUE(lista.endsWith(QLatin1Char(';')));
}

class CorpoNotificacao : public DatabaseTest {};

TEST_F(CorpoNotificacao, TheDatabaseWritesTheBodyLineByLine)
{
    // A fresh Query per call keeps one body's parameters out of the next. All seven are bound
    // before Open.
    auto corpo = [](double balancao, const QString& justificativa) {
        Query q;
        q.SetSQL(CorpoNotificacaoSQL(ModeloNotificacaoPeso().join(QLatin1Char('\n'))));
        q.SetParam(QStringLiteral("DATA"), QDateTime(QDate(2026, 12, 15), QTime(8, 30, 5)));
        q.SetParam(QStringLiteral("USUARIO"), QStringLiteral("supervisor"));
        q.SetParam(QStringLiteral("ROMANEIO"), QStringLiteral("5002/5009"));
        q.SetParam(QStringLiteral("DIFERENCA"), -1080.5);
        q.SetParam(QStringLiteral("BALANCAO"), balancao);
        q.SetParam(QStringLiteral("CARREGAMENTO"), 22160.5);
        q.SetParam(QStringLiteral("JUSTIFICATIVA"), justificativa);
        q.Open();
        return q.AsString(QStringLiteral("corpo"));
    };
    // Template lines are joined with line feeds, but the finished body separates its lines with
    // carriage returns. Empty parts are kept, because they are the mail's blank lines.
    const QStringList linhas = corpo(21080, QStringLiteral("Carga conferida no pátio")).split(QLatin1Char('\r'));
    EXPECT_EQ(linhas, (QStringList{
                          QStringLiteral("Em 15/12/2026 08:30:05 o usuário supervisor, liberou para faturamento o "
                                         "romaneio 5002/5009 que apresenta uma diferença de pesagem no Balanção de "
                                         "  -1080.500 kg. "),
                          QString(),
                          QStringLiteral("Peso Balanção:       21080 kg "),
                          QStringLiteral("Peso Carregamento:   22160.500 kg "),
                          QString(),
                          QStringLiteral("Justificativa da liberação: Carga conferida no pátio"),
                          QString(),
                          QStringLiteral("Para maiores detalhes sobre as diferenças apresentadas, utilizar o  "
                                         "\"Relatório de Divergências Balanção X Carregamento\""),
                      }));
    // A truck weight beyond the six-digit pattern shows the pattern's overflow marks.
    const QStringList grande = corpo(1234567, QStringLiteral("1234567890")).split(QLatin1Char('\r'));
    // Stops the test here if the body is too short, since the next line indexes the third entry.
    ASSERT_GT(grande.size(), 2);
    EXPECT_EQ(grande[2], QStringLiteral("Peso Balanção:      ###### kg "));
}
