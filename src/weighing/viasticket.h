#pragma once
// The copies of a weighing's ticket: the first printed is the original, each later one a copy
// marked "2ª VIA", "3ª VIA", ... on the page and on the text ticket. The server counts them
// (pkg_pesagem.registrar_impressao) with the login, station and time of each print.
#include <QString>
#include <QVariant>

enum class FormatoTicket { Pagina, Texto };

// The mark of a print: empty for the original (1 and below), else "Nª VIA".
QString TextoVia(int via);

// "Tickets impressos: nenhum", "Tickets impressos: 1 (o original)", "Tickets impressos: 3 (o
// original e 2 vias)".
QString TextoImpressoes(int impressos);

// The number the next ticket of the weighing will have (1 when none was printed yet).
int ProximaVia(const QVariant& idPesagem);
// Records a ticket printed now at this station and returns its number, in a transaction of
// its own (committed at once: a print cannot be taken back).
int RegistrarImpressao(const QVariant& idPesagem, FormatoTicket formato);

// The prints of a weighing, oldest first: "VIA", "FORMATO", "ESTACAO", "USUARIO", "DATA_IMPRESSAO".
QString ImpressoesSQL();
