/*
 * Lays out the weighing report and fills its heading from the list's screen. The base constructor
 * places the bands and columns, the derived one attaches the list's MainTable, and
 * QuickRepBeforePrint writes the heading from the selectors as they stand when printing starts.
 * The report keeps a reference to the list, which must outlive it.
 */
#include "screens/balancarelatorio.h"

#include "framework/widgets/dateedit.h"
#include "screens/balanca.h"
#include "screens/balancalookup.h"
#include "weighing/maintable.h"

using namespace MainTableField;

namespace {

struct Coluna {
    const char* nome;
    const char* titulo;
    QString campo;
    double left, width;
    Qt::Alignment alinhamento;
};

// Report units across the 190 mm of the band; the "Peso" group spans Bruto to Líquido.
constexpr double GrupoPesoLeft = 189, GrupoPesoRight = 471;

QList<Coluna> colunas()
{
    // Bruto starts at 192 and Líquido ends at 408 + 60 = 468, which leaves 3 units inside the
    // group's lines at 189 and 471. Moving either column means moving those constants too. The
    // last column ends at 644 + 74 = 718.
    return {
        {"NumeroPesagem", "Nº Pesagem", NumeroPesagem, 0, 64, Qt::AlignRight},
        {"Placa", "Placa", Placa, 68, 58, Qt::AlignHCenter},
        {"Data", "Data", QStringLiteral("DATA_CRIACAO"), 131, 56, Qt::AlignLeft},
        {"Bruto", "Bruto", PesoBruto, 192, 60, Qt::AlignHCenter},
        {"HorarioPeso", "Horário", HorarioPeso, 256, 40, Qt::AlignHCenter},
        {"Tara", "Tara", Tara, 300, 60, Qt::AlignHCenter},
        {"HorarioTara", "Horário", HorarioTara, 364, 40, Qt::AlignHCenter},
        {"Liquido", "Líquido", Liquido, 408, 60, Qt::AlignHCenter},
        {"Usuario", "Usuário", Usuario, 476, 80, Qt::AlignHCenter},
        {"Observacao", "Observação", QStringLiteral("OBSERVACAO"), 562, 78, Qt::AlignLeft},
        // Which weights were typed by hand ("Bruto", "Tara", "Bruto e tara").
        {"PesoDigitado", "Digitado", QStringLiteral("PESO_DIGITADO"), 644, 74, Qt::AlignLeft},
    };
}

} // namespace

TCF_BalancaRelatorio::TCF_BalancaRelatorio()
{
    const double width = BandWidth();
    QRLabel1->caption = QStringLiteral("Balança");
    QRLabel4->caption = QStringLiteral("BRIXELON - Sistemas Corporativos");

    QRBand2->height = 124;
    // The four lines stand 16 units apart and are 15 high, so the last ends at 106 + 15 = 121,
    // inside the band's 124. Their captions stay empty until PreencherCabecalho.
    auto linha = [this](const char* nome, double top) {
        ReportItem* l = QRBand2->AddLabel(QString::fromLatin1(nome), {}, 0, top, 500, 15);
        l->fontSize = 9;
        return l;
    };
    lbEmpresa = linha("lbEmpresa", 58);
    lbData = linha("lbData", 74);
    lbCategoria = linha("lbCategoria", 90);
    lbSituacao = linha("lbSituacao", 106);

    ColumnHeaderBand1 = AddBand(BandKind::ColumnHeader, QStringLiteral("ColumnHeaderBand1"), 38);
    ColumnHeaderBand1->AddLine(QStringLiteral("QRShape3"), 0, 1, width, 0);
    ColumnHeaderBand1->AddLine(QStringLiteral("QRShape4"), 0, 37, width, 0);
    ColumnHeaderBand1->AddLine(QStringLiteral("QRShape5"), GrupoPesoLeft, 1, 0, 36);
    ColumnHeaderBand1->AddLine(QStringLiteral("QRShape6"), GrupoPesoRight, 1, 0, 36);
    // Runs under the group title only, between it and the column titles placed at 21.
    ColumnHeaderBand1->AddLine(QStringLiteral("QRShape7"), GrupoPesoLeft, 19, GrupoPesoRight - GrupoPesoLeft, 0);
    ReportItem* peso = ColumnHeaderBand1->AddLabel(QStringLiteral("lbPeso"), QStringLiteral("Peso"), GrupoPesoLeft, 3,
                                                   GrupoPesoRight - GrupoPesoLeft, 14);
    peso->alignment = Qt::AlignHCenter;
    peso->bold = true;

    DetailBand1 = AddBand(BandKind::Detail, QStringLiteral("DetailBand1"), 16);
    // Titles carry accents and are read as UTF-8; the names are plain ASCII, so Latin-1 is enough.
    for (const Coluna& c : colunas())
        AddColumn(*ColumnHeaderBand1, 21, *DetailBand1, QString::fromLatin1(c.nome), QString::fromUtf8(c.titulo),
                  c.campo, c.left, c.width, c.alinhamento, c.campo == QLatin1String("OBSERVACAO"));
}

void TCF_BalancaRelatorio::PreencherCabecalho(const TCabecalhoRelatorioBalanca& cabecalho)
{
    // The order of the lines is the contract here, and at() needs at least four of them.
    const QStringList linhas = LinhasCabecalhoRelatorio(cabecalho);
    lbEmpresa->caption = linhas.at(0);
    lbData->caption = linhas.at(1);
    lbCategoria->caption = linhas.at(2);
    lbSituacao->caption = linhas.at(3);
}

TF_BalancaRelatorio::TF_BalancaRelatorio(const TF_Balanca& lista) : lista_(lista)
{
    // The report walks the same query the grids show, so the caller loads the whole list first, as
    // B_PrintClick does with FetchAll.
    SetDataSet(lista.MainTable);
}

TCabecalhoRelatorioBalanca TF_BalancaRelatorio::CabecalhoDaLista(const TF_Balanca& lista)
{
    TCabecalhoRelatorioBalanca c;
    c.empresa = lista.DBLookupComboBox1->Text();
    c.dataInicial = lista.AdrockDateTimeEdit1->text();
    c.dataFinal = lista.AdrockDateTimeEdit2->text();
    c.categoria = lista.DBLookupComboBox2->Text();
    c.aba = lista.AbaAtiva();
    return c;
}

void TF_BalancaRelatorio::QuickRepBeforePrint()
{
    TCF_BalancaRelatorio::QuickRepBeforePrint();
    PreencherCabecalho(CabecalhoDaLista(lista_));
}
