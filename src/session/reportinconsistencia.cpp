/*
 * Lays out the printed list and returns it to the caller, who owns it and prints it. A page header
 * carries title, company and period; column titles and detail fields come from one table, so they
 * stay aligned; the footer shows issue time and page number. The query is only attached here, not
 * opened.
 */
#include "session/reportinconsistencia.h"

std::unique_ptr<Report> CriaRelatorioInconsistencia(const Query* query, const QString& empresa,
                                                    const QString& periodo)
{
    auto report = std::make_unique<Report>();
    report->title = QStringLiteral("Relação Inconsistências Contabilização");
    report->SetDataSet(query);
    const double width = report->BandWidth();

    // The lowest header row starts at 44 and is 15 high, ending at 59, inside the band's 62.
    // Another row needs a taller band.
    ReportBand* header = report->AddBand(BandKind::PageHeader, QStringLiteral("Cabecalho"), 62);
    ReportItem* title = header->AddLabel(QStringLiteral("lbTitulo"), report->title, 0, 0, width, 22);
    title->alignment = Qt::AlignHCenter;
    title->fontSize = 12;
    title->bold = true;
    ReportItem* l = header->AddLabel(QStringLiteral("lbEmpresaTitulo"), QStringLiteral("Empresa:"), 0, 28, 60, 15);
    l->bold = true;
    header->AddLabel(QStringLiteral("lbEmpresa"), empresa, 62, 28, 400, 15);
    l = header->AddLabel(QStringLiteral("lbPeriodoTitulo"), QStringLiteral("Período:"), 0, 44, 60, 15);
    l->bold = true;
    header->AddLabel(QStringLiteral("lbPeriodo"), periodo, 62, 44, 400, 15);

    struct Column {
        const char* caption;
        const char* field;
        double left, width;
        Qt::Alignment alignment;
    };
    // Positions are set by hand with a small gap between columns: Documento starts at 306 and is
    // 80 wide, ending at 386, and Descrição starts at 392. The last column takes the remaining
    // width, so moving its left edge means changing 392 in both places.
    const Column columns[] = {
        {"Empresa", "CODIGO_EMPRESA", 0, 50, Qt::AlignRight},
        {"Data", "DATA", 58, 70, Qt::AlignLeft},
        {"Chave", "CHAVE", 134, 100, Qt::AlignLeft},
        {"Espécie", "ESPECIE", 240, 60, Qt::AlignLeft},
        {"Documento", "DOCUMENTO", 306, 80, Qt::AlignLeft},
        {"Descrição", "DESCRICAO_ERRO", 392, width - 392, Qt::AlignLeft},
    };
    ReportBand* titles = report->AddBand(BandKind::ColumnHeader, QStringLiteral("Titulos"), 20);
    // Starts at 16 and is 4 high, so it ends exactly at the band's height of 20, below the
    // captions.
    titles->AddLine(QStringLiteral("LinhaTitulos"), 0, 16, width, 4);
    ReportBand* detail = report->AddBand(BandKind::Detail, QStringLiteral("Detalhe"), 16);
    for (const Column& c : columns) {
        // Item names are built from the field, so DATA gives lbDATA for the title and dbDATA for
        // the value. The look-ups after the loop depend on these names.
        ReportItem* t = titles->AddLabel(QStringLiteral("lb%1").arg(QLatin1String(c.field)),
                                         QString::fromUtf8(c.caption), c.left, 2, c.width, 14);
        t->bold = true;
        t->alignment = c.alignment;
        ReportItem* f = detail->AddField(QStringLiteral("db%1").arg(QLatin1String(c.field)),
                                         QLatin1String(c.field), c.left, 1, c.width, 14);
        f->alignment = c.alignment;
    }
    // Error texts can be longer than the column, so this field wraps.
    detail->Item(QStringLiteral("dbDESCRICAO_ERRO"))->wordWrap = true;
    detail->Item(QStringLiteral("dbDATA"))->displayFormat = QStringLiteral("dd/mm/yyyy");

    ReportBand* footer = report->AddBand(BandKind::PageFooter, QStringLiteral("Rodape"), 24);
    footer->AddLine(QStringLiteral("LinhaRodape"), 0, 0, width, 4);
    footer->AddLabel(QStringLiteral("lbSistema"), QStringLiteral("Zanto - Sistemas Corporativos - RB"), 0, 6, 250, 15);
    footer->AddLabel(QStringLiteral("lbEmissao"), QStringLiteral("Emissão:"), 380, 6, 48, 15);
    footer->AddSysData(QStringLiteral("sdEmissao"), SysDataKind::DateTime, 430, 6, 120, 15);
    footer->AddLabel(QStringLiteral("lbPagina"), QStringLiteral("Pag.:"), width - 90, 6, 30, 15);
    // Starts 50 before the right edge and is 50 wide, so the right-aligned number ends flush with
    // the band. Its label ends at width - 60, leaving a gap of 10.
    ReportItem* page = footer->AddSysData(QStringLiteral("sdPagina"), SysDataKind::PageNumber, width - 50, 6, 50, 15);
    page->alignment = Qt::AlignRight;
    return report;
}
