/*
 * Builds a weighing ticket as a one-band report page from a table of items placed in millimetres.
 * The constructor turns the table's entries into report items; SetTicket then attaches a query
 * through a wrapper that offers at most one row. SetCaption and MarcarVia change texts on the
 * finished page. The wrapper holds the query by plain pointer, so the query has to stay alive
 * while the page prints from it.
 */
#include "screens/balancaticket.h"

#include "framework/db/query.h"
#include "weighing/maintable.h"

#include <algorithm>

namespace {

// The first row of a query as the report's data; the weights printed so that they agree.
class PrimeiraLinha : public QueryReportData {
public:
    explicit PrimeiraLinha(const Query* query) : QueryReportData(query), query_(query) {}
    // A base count of 0 stays 0, so an empty query offers no row to print.
    int RowCount() const override { return std::min(QueryReportData::RowCount(), 1); }
    QString Text(int row, const QString& field, const QString& displayFormat) const override
    {
        auto valor = [&](const QString& campo) {
            return query_->HasField(campo) ? query_->ValueAt(row, campo) : QVariant();
        };
        // An empty result from TextoPesoTicket sends the field on to the ordinary formatting
        // below. It receives all three weights whichever field is asked for; a column the query
        // lacks goes in as a null value.
        if (query_ && query_->HasField(field))
            if (const std::optional<QString> peso = TextoPesoTicket(
                    field, displayFormat, valor(MainTableField::PesoBruto), valor(MainTableField::Tara),
                    valor(MainTableField::Liquido)))
                return *peso;
        return QueryReportData::Text(row, field, displayFormat);
    }

private:
    const Query* query_;
};

// A point is 1/72 inch: 72 points give ReportUnitsPerInch, 36 give half of it.
double pontosParaUnidades(double pontos) { return pontos * ReportUnitsPerInch / 72.0; }

} // namespace

TTicketPagina::TTicketPagina(const QVector<ItemTicket>& itens)
{
    title = QStringLiteral("Ticket de Pesagem");
    marginLeft = marginTop = marginRight = marginBottom = 0;
    double altura = 0;
    // The band has to reach the lowest bottom edge: an item at 50 mm that is 8 mm high gives 58,
    // and the band becomes 59 mm tall. A negative height counts as 0.
    for (const ItemTicket& i : itens)
        altura = std::max(altura, i.top + std::max(i.height, 0.0));
    Pagina = AddBand(BandKind::Detail, QStringLiteral("Pagina"), MmToUnits(altura + 1));
    for (const ItemTicket& i : itens) {
        const double left = MmToUnits(i.left), top = MmToUnits(i.top);
        const double width = MmToUnits(i.width), height = MmToUnits(i.height);
        ReportItem* item = nullptr;
        switch (i.tipo) {
        case ItemTicket::Rotulo:
            item = Pagina->AddLabel(i.nome, i.texto, left, top, width, height);
            break;
        case ItemTicket::Campo:
            item = Pagina->AddField(i.nome, i.texto, left, top, width, height);
            item->displayFormat = i.formato;
            item->wordWrap = i.quebra;
            break;
        case ItemTicket::Linha:
            item = Pagina->AddLine(i.nome, left, top, width, height);
            item->penWidth = pontosParaUnidades(i.espessura);
            break;
        case ItemTicket::Logo:
            item = Pagina->AddItem(ReportItemKind::Image, i.nome, left, top, width, height);
            item->keepAspect = true;
            Logo = item;
            break;
        }
        // A ticket's boxes are fixed: a text never runs over the next one.
        item->keepInBox = true;
        item->fontSize = i.fonte;
        item->bold = i.negrito;
        item->alignment = i.alinhamento;
    }
}

void TTicketPagina::SetTicket(const Query* qTicket)
{
    SetDataSource(std::make_shared<PrimeiraLinha>(qTicket));
}

void TTicketPagina::SetCaption(const QString& item, const QString& caption)
{
    // A name that this layout does not have is skipped without an error.
    if (ReportItem* i = Item(item))
        i->caption = caption;
}

void TTicketPagina::MarcarVia(const QString& texto)
{
    // The label is created on the first call and reused later, so marking one copy after another
    // does not stack labels. An empty text disables it but keeps it for the next copy.
    if (!Via) {
        // Above the layouts' first line, inside the paper's printable margin.
        const double largura = 40;
        Via = Pagina->AddLabel(QStringLiteral("lbVia"), {}, MmToUnits(MargemPapel.right() - largura),
                               MmToUnits(MargemPapel.top()), MmToUnits(largura), MmToUnits(6));
        Via->alignment = Qt::AlignRight;
        Via->bold = true;
        Via->fontSize = 12;
        Via->keepInBox = true;
    }
    Via->caption = texto;
    Via->enabled = !texto.isEmpty();
}
