#pragma once
// The weighing ticket's page layouts as reports: a page with no margins whose items stand
// where the layout's table puts them, filled from the first row of Q_Ticket.
#include "framework/report/report.h"
#include "weighing/ticket.h"

#include <QImage>
#include <optional>

class Query;

class TTicketPagina : public Report {
public:
    explicit TTicketPagina(const QVector<ItemTicket>& itens);

    ReportBand* Pagina;          // the one band, as tall as its items
    ReportItem* Logo = nullptr;  // the layout's logo box, when it has one

    // Prints the first row of the query only (a weighing with two loading lists is one ticket).
    void SetTicket(const Query* qTicket);
    // Sets a label's caption (layout C's company lines).
    void SetCaption(const QString& item, const QString& caption);
    // The copy's mark ("2ª VIA") in the top right corner of the paper; empty: none (the original).
    void MarcarVia(const QString& texto);
    ReportItem* Via = nullptr;
};
