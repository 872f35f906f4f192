/*
 * Supplies what a page ticket is printed from: the statement that fetches the weighing, tables of
 * positioned items, and the text of its weights. Each layout function fills a Tabela and returns
 * its items, in which a field holds only the name of a statement column, so no table contains data
 * of a record. Layouts B and D share linhasDePeso for their framed weight rows, while layout C
 * orders its first two readings by the flag that TaraNaEntrada computes. Weight texts pass from
 * TextoPesoTicket through PesosConferidos, which settles the three figures together, and then
 * through a mask with the resulting number of decimals.
 */
#include "weighing/ticket.h"

#include "framework/db/queryformat.h"
#include "weighing/maintable.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

using namespace MainTableField;

// The comparison is exact, case included: "layout_b" gives Texto. A null setting becomes an empty
// string, matches none of the three names and ends at Texto too, so it needs no check of its own.
LayoutTicket LayoutDoTicket(const QVariant& valor)
{
    const QString layout = valor.toString();
    if (layout == QLatin1String("LAYOUT_D"))
        return LayoutTicket::D;
    if (layout == QLatin1String("LAYOUT_B"))
        return LayoutTicket::B;
    if (layout == QLatin1String("LAYOUT_C"))
        return LayoutTicket::C;
    return LayoutTicket::Texto;
}

// The layout tables cite these quoted aliases, such as PLACA_CONTAINER or MARCA_TARA, so an alias
// renamed here must be renamed there as well. The category is an inner join: a weighing with no
// matching category returns no row. The loading lists are a left join: a weighing without one
// still returns a row, with its seals null.
QStringList QTicketSQL()
{
    // Every line after the first begins with a blank, so the words stay apart even when the lines
    // are joined with nothing between them. The two PESO DIGITADO columns are null for other
    // weights because their CASE has no ELSE.
    return {
        QStringLiteral("SELECT /*PRG# 3284*/ p.id_pesagem AS \"Número Pesagem\","),
        QStringLiteral("       p.placa AS \"Placa\","),
        QStringLiteral("       p.peso_bruto AS \"Peso Bruto (Kg)\","),
        QStringLiteral("       p.data_peso_bruto AS \"Data Peso Bruto\","),
        QStringLiteral("       to_char(p.data_peso_bruto, 'HH24:MI') AS \"Horário Peso\","),
        QStringLiteral("       p.tara AS \"Tara (Kg)\","),
        QStringLiteral("       p.data_tara AS \"Data Tara\","),
        QStringLiteral("       p.usuario AS \"Usuário\","),
        QStringLiteral("       to_char(p.data_tara, 'HH24:MI') AS \"Horário Tara\","),
        QStringLiteral("       p.peso_liquido AS \"Líquido (Kg)\","),
        QStringLiteral("       p.id_categoria_pesagem AS \"ID_CATEGORIA_PESAGEM\","),
        QStringLiteral("       c.descricao AS \"Categoria Pesagem\","),
        QStringLiteral("       p.data_criacao AS \"DATA_CRIACAO\","),
        QStringLiteral("       p.observacao AS \"OBSERVACAO\","),
        QStringLiteral("       p.codigo_empresa AS \"CODIGO_EMPRESA\","),
        QStringLiteral("       p.transportadora AS \"TRANSPORTADORA\","),
        QStringLiteral("       p.marca_caminhao AS \"MARCA_CAMINHAO\","),
        QStringLiteral("       p.motorista AS \"MOTORISTA\","),
        QStringLiteral("       p.identidade AS \"IDENTIDADE\","),
        QStringLiteral("       p.numero_container AS \"NUMERO_CONTAINER\","),
        QStringLiteral("       p.placa_container AS \"PLACA_CONTAINER\","),
        QStringLiteral("       p.uf_placa_container AS \"UF_PLACA_CONTAINER\","),
        QStringLiteral("       CASE WHEN p.peso_bruto = 0 OR p.tara = 0 THEN 'PENDENTE' ELSE 'FECHADA' END AS \"SITUACAO\","),
        QStringLiteral("       r.lacre_navio AS \"LACRE_NAVIO\","),
        QStringLiteral("       r.lacre_inspecao AS \"LACRE_INSPECAO\","),
        QStringLiteral("       r.numero_lacre_agencia AS \"NUMERO_LACRE_AGENCIA\","),
        QStringLiteral("       r.numero_container AS \"NUMERO_CONTAINER1\","),
        QStringLiteral("       r.numero_lacre AS \"NUMERO_LACRE\","),
        QStringLiteral("       CASE WHEN zanto_pec.peso_digitado(p.id_pesagem, 'BRUTO') = 1"),
        QStringLiteral("            THEN 'PESO DIGITADO' END AS \"MARCA_BRUTO\","),
        QStringLiteral("       CASE WHEN zanto_pec.peso_digitado(p.id_pesagem, 'TARA') = 1"),
        QStringLiteral("            THEN 'PESO DIGITADO' END AS \"MARCA_TARA\""),
        QStringLiteral("  FROM zanto_pec.pesagem p"),
        QStringLiteral("  JOIN zanto_pec.categoria_pesagem c ON c.id_categoria_pesagem = p.id_categoria_pesagem"),
        QStringLiteral("  LEFT JOIN zanto_ven.romaneio r ON r.id_pesagem = p.id_pesagem"),
        QStringLiteral(" WHERE p.id_pesagem = :ID_PESAGEM"),
        QStringLiteral(" ORDER BY r.sequencial_romaneio"),
    };
}

// With the gross weight taken at 10:40 and the tare at 09:15 of the same day the result is true,
// since the tare came first.
bool TaraNaEntrada(const QDateTime& dataPesoBruto, const QDateTime& dataTara)
{
    return dataPesoBruto > dataTara;
}

namespace {

constexpr double AlturaTexto10 = 4.5;  // mm: a line of Arial 10
constexpr double EspessuraMoldura = 1.5;  // points

// Collects a layout's items in the order they are added. The helpers fix what the layouts have in
// common (type size, bold, box height), so the layout functions give little more than names and
// positions.
struct Tabela {
    QVector<ItemTicket> itens;

    // Whatever is not passed here keeps the defaults of ItemTicket: 10 points, not bold,
    // left-aligned, no format, no wrapping. The helpers change those through the returned
    // reference.
    ItemTicket& add(ItemTicket::Tipo tipo, const QString& nome, const QString& texto, double left, double top,
                    double width, double height)
    {
        ItemTicket i;
        i.tipo = tipo;
        i.nome = nome;
        i.texto = texto;
        i.left = left;
        i.top = top;
        i.width = width;
        i.height = height;
        itens.push_back(i);
        // The reference points into the vector, and the next add may move the vector's storage.
        // Use it before adding another item, and do not keep it.
        return itens.back();
    }
    // A bold label of Arial 10.
    ItemTicket& rotulo(const QString& nome, const QString& texto, double left, double top, double width,
                       Qt::Alignment alinhamento = Qt::AlignLeft)
    {
        ItemTicket& i = add(ItemTicket::Rotulo, nome, texto, left, top, width, AlturaTexto10);
        i.negrito = true;
        i.alinhamento = alinhamento;
        return i;
    }
    // A value of Arial 10.
    ItemTicket& campo(const QString& nome, const QString& campo, double left, double top, double width,
                      Qt::Alignment alinhamento = Qt::AlignLeft, const QString& formato = {})
    {
        // The item's texto receives the column's name, not a value; formato stays empty for values
        // printed as they come.
        ItemTicket& i = add(ItemTicket::Campo, nome, campo, left, top, width, AlturaTexto10);
        i.alinhamento = alinhamento;
        i.formato = formato;
        return i;
    }
    void linha(const QString& nome, double x1, double y1, double x2, double y2, double espessura)
    {
        // The end point is stored as a size, so one of the two is 0: a line from 28.5 to 63.3 at
        // height 134.9 gets width 34.8 and height 0. Give the left or upper end first, or the size
        // becomes negative.
        ItemTicket& i = add(ItemTicket::Linha, nome, {}, x1, y1, x2 - x1, y2 - y1);
        i.espessura = espessura;
    }
    // A frame of 1.5-point lines from `left` to `right`, `top` to `bottom`, with dividers.
    void moldura(const QString& nome, double left, double right, double top, double bottom,
                 const QVector<double>& divisores = {})
    {
        // The sides are four separate lines whose names extend the frame's own, as in
        // MolduraBrutoTopo, so frames with different names do not share item names.
        linha(nome + QStringLiteral("Topo"), left, top, right, top, EspessuraMoldura);
        linha(nome + QStringLiteral("Base"), left, bottom, right, bottom, EspessuraMoldura);
        linha(nome + QStringLiteral("Esquerda"), left, top, left, bottom, EspessuraMoldura);
        linha(nome + QStringLiteral("Direita"), right, top, right, bottom, EspessuraMoldura);
        // Dividers are numbered from 1 in the order given: the first one of MolduraBruto is
        // MolduraBrutoDivisor1.
        int n = 0;
        for (double x : divisores)
            linha(nome + QStringLiteral("Divisor%1").arg(++n), x, top, x, bottom, EspessuraMoldura);
    }
    void titulo(double top)
    {
        // The position is given by the right edge, 180.4, less the width of 100; with right
        // alignment the title ends at 180.4 whatever its length within the box.
        ItemTicket& t = add(ItemTicket::Rotulo, QStringLiteral("Titulo"), QStringLiteral("PESAJES GENERALES"),
                            180.4 - 100, top, 100, 6.5);
        t.fonte = 14;
        t.negrito = true;
        t.alinhamento = Qt::AlignRight;
    }
    void logo(double top) { add(ItemTicket::Logo, QStringLiteral("Logo"), {}, 5.9, top, 40.7, 14.3); }
    // "PESO DIGITADO" beside a weight typed by hand (the field is empty otherwise), ending
    // at `right` at the most.
    void marcaDigitado(const QString& nome, const QString& campo, double left, double top,
                       double right = MargemPapel.right())
    {
        // The box is 26 mm wide unless the limit is nearer. From 112.0 to the margin at 205 there
        // is room for all 26; from 182.8 only 22.2 remain, and the box shrinks to that.
        ItemTicket& m = add(ItemTicket::Campo, nome, campo, left, top, std::min(26.0, right - left), AlturaTexto10);
        m.fonte = 7;
        m.negrito = true;
    }
    void observacao(double left, double top, double width, double height)
    {
        // Only this item sets quebra, because an observation can be longer than one line; it wraps
        // within the width and height given.
        ItemTicket& o = add(ItemTicket::Campo, QStringLiteral("ValorObservacao"), QStringLiteral("OBSERVACAO"), left,
                            top, width, height);
        o.quebra = true;
    }
};

// Layouts B and D share the weight rows: the date centred in 46.6-107.7, the weight in
// 133.4-168.8, each row framed from 38.4 to 181.8 with a divider at 116.2 (the net weight from
// 116.2 only). `top` is the text's top; the frame starts 2.1 mm above it.
void linhasDePeso(Tabela& t, double topBruto, double topTara, double topLiquido, double leftRotulo,
                  double widthRotulo, Qt::Alignment alinhamentoRotulo)
{
    // An empty data or marca means that the row has none. The loop below tests for that instead of
    // treating the net weight by name.
    struct Linha {
        const char* nome;
        const char* rotulo;
        QString data, peso, marca;
        double top;
    };
    // The net weight is calculated, not read from the scale, so it has neither a date nor a mark.
    // The order of the rows sets only the order of the items; their place comes from top.
    const Linha linhas[] = {
        {"Bruto", "PESO BRUTO", DataPesoBruto, PesoBruto, CampoMarcaBruto, topBruto},
        {"Tara", "TARA", DataTara, Tara, CampoMarcaTara, topTara},
        {"Liquido", "LIQUIDO", QString(), Liquido, QString(), topLiquido},
    };
    for (const Linha& l : linhas) {
        const QString nome = QString::fromLatin1(l.nome);
        t.rotulo(QStringLiteral("Rotulo") + nome, QString::fromLatin1(l.rotulo), leftRotulo, l.top, widthRotulo,
                 alinhamentoRotulo);
        // Skipped for the net weight: a field item with an empty column name would refer to
        // nothing.
        if (!l.data.isEmpty())
            t.campo(QStringLiteral("Data") + nome, l.data, 46.6, l.top, 107.7 - 46.6, Qt::AlignHCenter,
                    FormatoDataHoraTicket);
        t.campo(QStringLiteral("Peso") + nome, l.peso, 133.4, l.top, 168.8 - 133.4, Qt::AlignHCenter, FormatoPesoTicket);
        // The mark starts 1 mm to the right of the frame, which ends at 181.8, so it stays outside
        // the box.
        if (!l.marca.isEmpty())
            t.marcaDigitado(QStringLiteral("Marca") + nome, l.marca, 182.8, l.top);
        // The same test that left out the date chooses the short frame, with no divider. Each
        // frame is 8.2 mm high: a row at 87.3 is framed from 85.2 to 93.4. Rows therefore need
        // tops more than 8.2 apart, or their frames overlap.
        if (l.data.isEmpty())
            t.moldura(QStringLiteral("Moldura") + nome, 116.2, 181.8, l.top - 2.1, l.top + 6.1);
        else
            t.moldura(QStringLiteral("Moldura") + nome, 38.4, 181.8, l.top - 2.1, l.top + 6.1, {116.2});
    }
}

} // namespace

// Labels start at 5.9 and values at 31.5. Rows with a single value go through the local lambda;
// the driver's row is written out because it holds two pairs side by side.
QVector<ItemTicket> LayoutTicketB()
{
    Tabela t;
    t.logo(3.2);
    t.titulo(11.6);
    const double rotulo = 5.9, valor = 31.5, largura = 80;
    // Adds a label and its value at the same height, named Rotulo and Valor plus the given suffix.
    // The caption is read as UTF-8 because of characters such as the one in "Nº"; the names are
    // plain ASCII, for which Latin-1 is enough.
    auto linha = [&](const char* nome, const char* texto, const QString& campo, double top) {
        const QString n = QString::fromLatin1(nome);
        t.rotulo(QStringLiteral("Rotulo") + n, QString::fromUtf8(texto), rotulo, top, valor - rotulo);
        t.campo(QStringLiteral("Valor") + n, campo, valor, top, largura);
    };
    linha("Empresa", "EMPRESA", QStringLiteral("TRANSPORTADORA"), 31.0);
    linha("Pesaje", "Nº PESAJE", NumeroPesagem, 36.8);
    linha("Producto", "PRODUCTO", CategoriaPesagem, 42.6);
    linha("Matricula", "MATRICULA", Placa, 55.6);
    linha("Marca", "MARCA", QStringLiteral("MARCA_CAMINHAO"), 61.4);
    t.rotulo(QStringLiteral("RotuloChofer"), QStringLiteral("CHOFER"), rotulo, 67.2, valor - rotulo);
    // The width is what lies before the "C.I." label less 1 mm: 115.9 - 31.5 - 1 = 83.4.
    t.campo(QStringLiteral("ValorChofer"), QStringLiteral("MOTORISTA"), valor, 67.2, 115.9 - valor - 1);
    t.rotulo(QStringLiteral("RotuloCI"), QStringLiteral("C.I."), 115.9, 67.2, 8);
    t.campo(QStringLiteral("ValorCI"), QStringLiteral("IDENTIDADE"), 124.0, 67.2, 57.8);
    t.rotulo(QStringLiteral("RotuloFechaHora"), QStringLiteral("FECHA / HORA"), 64.8, 76.2, 40);
    t.rotulo(QStringLiteral("RotuloPesoKg"), QStringLiteral("PESO KG"), 143.4, 76.2, 30);
    // The rows are 16.4 mm apart. The labels get 38.4 - 5.9 - 1 = 31.5 mm and so end at 37.4,
    // before the frames begin.
    linhasDePeso(t, 87.3, 103.7, 120.1, rotulo, 38.4 - rotulo - 1, Qt::AlignLeft);
    t.rotulo(QStringLiteral("RotuloObservaciones"), QStringLiteral("OBSERVACIONES"), rotulo, 135.7, 60);
    t.observacao(rotulo, 140.2, 175.9, 23.5);
    return t.itens;
}

// Here the labels are right-aligned against the values: they run from 5.0 for 59.3 - 2 - 5.0 =
// 52.3 mm and end at 57.3. Changing valor moves both columns together, except for the second
// values on a row, which have positions of their own.
QVector<ItemTicket> LayoutTicketD()
{
    Tabela t;
    t.logo(0.3);
    t.titulo(8.5);
    // Labels end 2 mm before the values, right-aligned, and start inside the paper's margin.
    const double rotulo = MargemPapel.left(), valor = 59.3, largura = 80;
    const double larguraRotulo = valor - 2 - rotulo;
    auto linha = [&](const char* nome, const char* texto, const QString& campo, double top) {
        const QString n = QString::fromLatin1(nome);
        t.rotulo(QStringLiteral("Rotulo") + n, QString::fromUtf8(texto), rotulo, top, larguraRotulo, Qt::AlignRight);
        t.campo(QStringLiteral("Valor") + n, campo, valor, top, largura);
    };
    linha("Empresa", "EMPRESA", QStringLiteral("TRANSPORTADORA"), 17.5);
    linha("Pesaje", "Nº PESAJE", NumeroPesagem, 22.5);
    linha("Producto", "PRODUCTO", CategoriaPesagem, 27.5);
    linha("Chapa", "CHAPA", Placa, 34.1);
    linha("Marca", "MARCA", QStringLiteral("MARCA_CAMINHAO"), 39.2);
    t.rotulo(QStringLiteral("RotuloChofer"), QStringLiteral("CHOFER"), rotulo, 44.2, larguraRotulo, Qt::AlignRight);
    t.campo(QStringLiteral("ValorChofer"), QStringLiteral("MOTORISTA"), valor, 44.2, 140.5 - valor - 1);
    t.rotulo(QStringLiteral("RotuloCI"), QStringLiteral("C.I."), 140.5, 44.2, 8);
    t.campo(QStringLiteral("ValorCI"), QStringLiteral("IDENTIDADE"), 148.6, 44.2, 40);
    linha("Contenedor", "CONTENEDOR", QStringLiteral("NUMERO_CONTAINER"), 49.2);
    // The longest label, in 9 points so that it stays on the paper.
    t.rotulo(QStringLiteral("RotuloChapaContenedor"), QStringLiteral("CHAPA CONTENEDOR / FURGON"), rotulo, 54.0,
             larguraRotulo, Qt::AlignRight)
        .fonte = 9;
    // Two fields follow one label. The state gets 65.6 - 59.3 - 0.5 = 5.8 mm, and the plate starts
    // at 65.6; move one and the other has to follow.
    t.campo(QStringLiteral("ValorUFContenedor"), QStringLiteral("UF_PLACA_CONTAINER"), valor, 54.0, 65.6 - valor - 0.5);
    t.campo(QStringLiteral("ValorChapaContenedor"), QStringLiteral("PLACA_CONTAINER"), 65.6, 54.0, largura);
    // The four seals come from the loading list, so they are null for a weighing that has none,
    // and their labels are printed all the same.
    linha("PrecintoNaviera", "PRECINTO NAVIERA", QStringLiteral("LACRE_NAVIO"), 59.0);
    linha("PrecintoFrigorifico", "PRECINTO FRIGORIFICO", QStringLiteral("NUMERO_LACRE"), 63.8);
    linha("PrecintoAduana", "PRECINTO ADUANA", QStringLiteral("NUMERO_LACRE_AGENCIA"), 68.5);
    linha("PrecintoInspeccion", "PRECINTO INSPECCION", QStringLiteral("LACRE_INSPECAO"), 73.3);
    t.rotulo(QStringLiteral("RotuloFechaHora"), QStringLiteral("FECHA / HORA"), 64.8, 79.1, 40);
    t.rotulo(QStringLiteral("RotuloPesoKg"), QStringLiteral("PESO KG"), 143.4, 79.1, 30);
    // The weight labels end before the frames that start at 38.4.
    linhasDePeso(t, 86.3, 96.3, 106.6, rotulo, 38.4 - 2 - rotulo, Qt::AlignRight);
    t.rotulo(QStringLiteral("RotuloObservaciones"), QStringLiteral("OBSERVACIONES"), 5.9, 113.2, 60);
    t.observacao(5.9, 118.0, 175.9, 10.3);
    // Signature lines, each with its caption centred in a box of the same left edge and width, 0.8
    // mm below; a line and its caption must be moved together.
    t.linha(QStringLiteral("LinhaFirmaChofer"), 28.5, 134.9, 63.3, 134.9, 0.75);
    t.linha(QStringLiteral("LinhaFirmaEncargado"), 124.6, 134.9, 163.8, 134.9, 0.75);
    t.rotulo(QStringLiteral("RotuloFirmaChofer"), QStringLiteral("FIRMA DEL CHOFER"), 28.5, 135.7, 63.3 - 28.5,
             Qt::AlignHCenter);
    t.rotulo(QStringLiteral("RotuloFirmaEncargado"), QStringLiteral("ENCARGADO DE AREA"), 124.6, 135.7,
             163.8 - 124.6, Qt::AlignHCenter);
    return t.itens;
}

// The flag affects only the entry and exit lines. The gross, tare and net lines further down keep
// their order whatever was weighed first.
QVector<ItemTicket> LayoutTicketC(bool taraNaEntrada)
{
    Tabela t;
    // Centred over 0-188.9 as designed, within the paper's margin: the same centre, and the
    // block 2.1 mm lower so that the name's top keeps the margin too.
    const double centro = 188.9 / 2, meiaLargura = centro - MargemPapel.left(), abaixo = MargemPapel.top() - 2.9;
    // The box is symmetrical about 94.45: half its width is 94.45 - 5.0 = 89.45, so it runs from
    // 5.0 to 183.9. The caption is left empty for the caller to fill, found by the item's name.
    // Type above 10 points gets the taller box.
    auto empresa = [&](const char* nome, double top, double fonte, bool negrito) {
        ItemTicket& i = t.add(ItemTicket::Rotulo, QString::fromLatin1(nome), {}, centro - meiaLargura, top + abaixo,
                              2 * meiaLargura, fonte > 10 ? 6.5 : AlturaTexto10);
        i.fonte = fonte;
        i.negrito = negrito;
        i.alinhamento = Qt::AlignHCenter;
    };
    empresa("RazaoEmpresa", 2.9, 14, true);
    empresa("Endereco", 9.0, 10, false);
    empresa("Cidade", 13.5, 10, false);
    empresa("Bairro", 18.0, 10, false);

    const double rotulo = MargemPapel.left(), valor = 31.0;
    // Like the lambdas of the other layouts, but with both left edges given, since most rows hold
    // two pairs. The label stops 0.1 mm before its value: "DATA" from 108.0 to 120.0 is 11.9 wide.
    auto par = [&](const char* nome, const char* texto, const QString& campo, double left, double leftValor,
                   double top, double largura, const QString& formato = {}) {
        const QString n = QString::fromLatin1(nome);
        t.rotulo(QStringLiteral("Rotulo") + n, QString::fromUtf8(texto), left, top, leftValor - left - 0.1);
        t.campo(QStringLiteral("Valor") + n, campo, leftValor, top, largura, Qt::AlignLeft, formato);
    };
    // Values on the left run up to the labels on the right.
    par("Fornecedor", "FORNECEDOR", QStringLiteral("TRANSPORTADORA"), rotulo, valor, 35.5, 107.0 - valor);
    par("Data", "DATA", QStringLiteral("DATA_CRIACAO"), 108.0, 120.0, 35.5, 40, FormatoDataTicket);
    par("Produto", "PRODUTO", CategoriaPesagem, rotulo, valor, 41.0, 95.0 - valor);
    par("Pesagem", "Nº PESAGEM", NumeroPesagem, 95.5, 120.0, 41.0, 40);
    par("Motorista", "MOTORISTA", QStringLiteral("MOTORISTA"), rotulo, valor, 46.6, 104.5 - valor);
    par("Placa", "PLACA", Placa, 105.6, 120.0, 46.6, 40);
    par("Operador", "OPERADOR", Usuario, rotulo, valor, 52.1, 80);

    // A weight of Arial 11 right-aligned in a box ending at 57.7, "KG" after it.
    auto peso = [&](const QString& nome, const char* texto, const QString& campo, double top) {
        t.rotulo(QStringLiteral("Rotulo") + nome, QString::fromUtf8(texto), rotulo, top, valor - rotulo - 0.1);
        // The reference must be used up before the "KG" label is added below, since that add may
        // move the items. The larger type also needs the higher box of 5.0.
        ItemTicket& p = t.campo(QStringLiteral("Peso") + nome, campo, valor, top, 57.7 - valor, Qt::AlignRight,
                                FormatoPesoLayoutC);
        p.fonte = 11;
        p.height = 5.0;
        t.rotulo(QStringLiteral("Kg") + nome, QStringLiteral("KG"), 59.0, top, 8);
    };
    // The four columns that belong to one weighing, kept together so that a weight cannot be
    // printed with the date, time or mark of the other.
    struct Leitura {
        QString peso, data, horario, marca;
    };
    const Leitura bruto{PesoBruto, DataPesoBruto, HorarioPeso, CampoMarcaBruto};
    const Leitura tara{Tara, DataTara, HorarioTara, CampoMarcaTara};
    // Both choices depend on the same flag, so each reading appears once. With the flag true,
    // entry shows the tare with its date, time and mark, and exit the gross weight; with it false,
    // the reverse.
    const Leitura& entrada = taraNaEntrada ? tara : bruto;
    const Leitura& saida = taraNaEntrada ? bruto : tara;
    auto leitura = [&](const char* nome, const char* texto, const Leitura& l, double top) {
        const QString n = QString::fromLatin1(nome);
        peso(n, texto, l.peso, top);
        t.campo(QStringLiteral("Data") + n, l.data, 70.0, top, 25, Qt::AlignLeft, FormatoDataTicket);
        t.campo(QStringLiteral("Horario") + n, l.horario, 96.0, top, 15);
        t.marcaDigitado(QStringLiteral("Marca") + n, l.marca, 112.0, top);
    };
    leitura("Entrada", "PESO ENTRADA", entrada, 66.1);
    leitura("Saida", "PESO SAIDA", saida, 72.0);
    // The same weights again by kind, under different item names: PesoBruto here beside
    // PesoEntrada or PesoSaida above. These lines carry no date, so the marks move left to 70.0.
    peso(QStringLiteral("Bruto"), "PESO BRUTO", PesoBruto, 87.8);
    t.marcaDigitado(QStringLiteral("MarcaBruto"), CampoMarcaBruto, 70.0, 87.8);
    peso(QStringLiteral("Tara"), "TARA", Tara, 93.7);
    t.marcaDigitado(QStringLiteral("MarcaTara"), CampoMarcaTara, 70.0, 93.7);
    peso(QStringLiteral("Liquido"), "LIQUIDO", Liquido, 99.2);

    t.rotulo(QStringLiteral("RotuloObservacoes"), QStringLiteral("OBSERVAÇÕES"), rotulo, 108.5, 60);
    t.observacao(rotulo, 113.0, 175.9, 21.2);
    t.linha(QStringLiteral("LinhaBalanca"), 116.4, 148.4, 163.8, 148.4, 0.75);
    t.rotulo(QStringLiteral("RotuloBalanca"), QStringLiteral("BALANÇA"), 116.4, 149.2, 163.8 - 116.4, Qt::AlignHCenter);
    return t.itens;
}

namespace {

// True when `valor` has no more than `decimais` decimals (as far as a double tells).
bool temDecimais(double valor, int decimais)
{
    // Shifts the decimals to be tested in front of the point and checks for a whole number. 12.34
    // with one decimal gives 123.4, which is 0.4 away, so false; with two it gives 1234, so true.
    const double escalado = std::fabs(valor) * std::pow(10.0, decimais);
    // The distance to the next double at this size. The tolerance has to grow with the value, as
    // decimal fractions are seldom exact in binary and multiplying adds its own error.
    const double ulp = std::nextafter(escalado, HUGE_VAL) - escalado;
    return std::fabs(escalado - std::round(escalado)) <= 4 * ulp;
}

double arredondado(double valor, int decimais)
{
    // 0.125 to two decimals becomes 12.5, rounds to 13 and returns 0.13; -0.125 returns -0.13.
    const double escala = std::pow(10.0, decimais);
    return std::round(valor * escala) / escala;  // std::round: half away from zero
}

QString mascaraDePeso(int decimais)
{
    // The zeros after the point force that many digits, so 2 gives "#,0.00" and 5 prints with two
    // decimals like its neighbours. Without decimals the point is left out as well.
    return decimais > 0 ? QStringLiteral("#,0.") + QString(decimais, QLatin1Char('0')) : QStringLiteral("#,0");
}

} // namespace

// Finds the smallest number of decimals that shows all three weights exactly, then rounds them all
// to it. With 27450, 9120.5 and 18329.5 from 0 decimals, the tare fails at 0 and everything fits
// at 1. At maxDecimais the search stops, exact or not.
PesosTicket PesosConferidos(double bruto, double tara, double liquido, int minDecimais, int maxDecimais)
{
    PesosTicket p;
    // A negative minimum counts as 0. A minimum above maxDecimais is kept, because the loop then
    // does not run.
    p.decimais = std::max(minDecimais, 0);
    while (p.decimais < maxDecimais
           && !(temDecimais(bruto, p.decimais) && temDecimais(tara, p.decimais) && temDecimais(liquido, p.decimais)))
        ++p.decimais;
    p.bruto = arredondado(bruto, p.decimais);
    p.tara = arredondado(tara, p.decimais);
    p.liquido = arredondado(liquido, p.decimais);
    // The record's net is its gross minus its tare (but for a double's last bits): the printed
    // net is then the printed difference.
    const double folga = 1e-9 * std::max({1.0, std::fabs(bruto), std::fabs(tara)});
    // With two decimals, 100.004 - 50.006 = 49.998 would print as 100.00, 50.01 and 50.00; taking
    // the printed difference gives 49.99 instead. The tolerance is 0.00003 for a gross of 30000,
    // far below a gram. A net that really differs from the difference keeps its own rounded value.
    // The subtraction is rounded again to drop the error it brings in.
    if (std::fabs(liquido - (bruto - tara)) <= folga)
        p.liquido = arredondado(p.bruto - p.tara, p.decimais);
    return p;
}

std::optional<QString> TextoPesoTicket(const QString& campo, const QString& formato, const QVariant& bruto,
                                       const QVariant& tara, const QVariant& liquido, const QLocale& locale)
{
    // The pointer serves twice: for the value's null test and, further down, as the mark of which
    // weight was asked for. That is why addresses are compared there: two weights may be equal.
    const QVariant* valor = campo == PesoBruto ? &bruto : campo == Tara ? &tara : campo == Liquido ? &liquido : nullptr;
    // nullopt tells the caller that this is not a weight to be formatted here, which differs from
    // the empty text for a null weight. The format is only recognised, not applied; the mask is
    // built from the decimals found.
    if (!valor || (formato != FormatoPesoTicket && formato != FormatoPesoLayoutC))
        return std::nullopt;
    // Only the requested weight is tested. Another one that is null enters the calculation as 0,
    // so a gross weight can be printed before the tare exists.
    if (valor->isNull() || !valor->isValid())
        return QString();
    // All three weights are passed even though one is printed, since the decimals and the net
    // depend on the others. Layout C starts at 2 decimals but still goes to 3 for a weight such as
    // 9120.125.
    const PesosTicket p = PesosConferidos(bruto.toDouble(), tara.toDouble(), liquido.toDouble(),
                                          formato == FormatoPesoLayoutC ? 2 : 0);
    const double impresso = valor == &bruto ? p.bruto : valor == &tara ? p.tara : p.liquido;
    return FormatFloat(mascaraDePeso(p.decimais), impresso, locale);
}
