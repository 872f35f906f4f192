/*
 * Shows two read-only grids for one weighing: the history of its weights and, below, the tickets
 * printed for it. The constructor builds the widgets and sets both SQL texts once. Abrir then
 * supplies the weighing's id, reads the history and passes the same id to abrirImpressoes for the
 * second grid. Abrir can be called again for another weighing, because it resizes the grids and
 * replaces their cells.
 */
#include "screens/historicopesos.h"

#include "framework/db/query.h"
#include "scale/monitorindicador.h"
#include "weighing/proveniencia.h"
#include "weighing/viasticket.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Typed weights stand out in the history as they do in the list.
const QColor kCorDigitado(255, 236, 179);
const QColor kCorEstorno(235, 235, 235);

// To the nearest second, as the module stamps a reading's time (a row written 0.6 s after the
// reading is not shown a second before it).
QString DataHora(const QVariant& v)
{
    if (v.isNull())
        return {};
    const QDateTime d = v.toDateTime();
    // Adds what is missing to the next second, or takes off the milliseconds: 10:00:00.600 becomes
    // 10:00:01 and 10:00:00.400 becomes 10:00:00. Exactly .500 goes up. The sum is made on the
    // full date and time, so rounding up at 23:59:59 also moves the date.
    return d.addMSecs(d.time().msec() >= 500 ? 1000 - d.time().msec() : -d.time().msec())
        .toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

} // namespace

TF_HistoricoPesos::TF_HistoricoPesos(QWidget* parent)
    : QDialog(parent), Q_Historico(new Query), Q_Impressoes(new Query)
{
    setObjectName(QStringLiteral("F_HistoricoPesos"));
    setWindowTitle(QStringLiteral("Histórico dos pesos"));
    Q_Historico->SetSQL(SqlHistoricoOrigemPeso());

    grdHistorico = new QTableWidget(0, Colunas, this);
    grdHistorico->setObjectName(QStringLiteral("grdHistorico"));
    // The captions stand in the order of the enum Coluna. A new column needs its caption here and
    // its text in Abrir at the same position.
    grdHistorico->setHorizontalHeaderLabels({QStringLiteral("Seq."), QStringLiteral("Registrado em"),
                                             QStringLiteral("Peso"), QStringLiteral("Item"), QStringLiteral("Origem"),
                                             QStringLiteral("Peso (Kg)"), QStringLiteral("Leitura em"),
                                             QStringLiteral("Estável há (s)"), QStringLiteral("Quadro recebido"),
                                             QStringLiteral("Estação"), QStringLiteral("Usuário")});
    grdHistorico->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdHistorico->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdHistorico->verticalHeader()->hide();
    grdHistorico->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grdHistorico->horizontalHeader()->setStretchLastSection(true);

    lblLegenda = new QLabel(this);
    lblLegenda->setObjectName(QStringLiteral("lblLegenda"));
    // The swatches take their colours from the constants that paint the rows, so a changed colour
    // shows in both places.
    lblLegenda->setText(QStringLiteral("<span style='background:%1'>&nbsp;&nbsp;&nbsp;&nbsp;</span> peso digitado   "
                                       "<span style='background:%2'>&nbsp;&nbsp;&nbsp;&nbsp;</span> estorno")
                            .arg(kCorDigitado.name(), kCorEstorno.name()));
    lblPendentes = new QLabel(this);
    lblPendentes->setObjectName(QStringLiteral("lblPendentes"));
    lblPendentes->setVisible(false);

    Q_Impressoes->SetSQL(ImpressoesSQL());
    lblImpressoes = new QLabel(this);
    lblImpressoes->setObjectName(QStringLiteral("lblImpressoes"));
    grdImpressoes = new QTableWidget(0, 5, this);
    grdImpressoes->setObjectName(QStringLiteral("grdImpressoes"));
    grdImpressoes->setHorizontalHeaderLabels({QStringLiteral("Via"), QStringLiteral("Formato"), QStringLiteral("Estação"),
                                              QStringLiteral("Usuário"), QStringLiteral("Impresso em")});
    grdImpressoes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdImpressoes->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdImpressoes->verticalHeader()->hide();
    grdImpressoes->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grdImpressoes->horizontalHeader()->setStretchLastSection(true);
    // The limit keeps the print list small; the spare height goes to the history grid, the one
    // with a stretch factor in the layout.
    grdImpressoes->setMaximumHeight(140);

    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Close, this);
    botoes->button(QDialogButtonBox::Close)->setText(QStringLiteral("&Fechar"));
    // Close has the reject role in a QDialogButtonBox, so its click arrives as rejected.
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* v = new QVBoxLayout(this);
    v->addWidget(grdHistorico, 1);
    v->addWidget(lblLegenda);
    v->addWidget(lblPendentes);
    v->addWidget(lblImpressoes);
    v->addWidget(grdImpressoes);
    v->addWidget(botoes);
    resize(1100, 520);
}

TF_HistoricoPesos::~TF_HistoricoPesos()
{
    // Both queries were created without a parent, so they have to be deleted here; the widgets go
    // with the dialog.
    delete Q_Historico;
    delete Q_Impressoes;
}

void TF_HistoricoPesos::Abrir(double idPesagem, qsizetype pendentes)
{
    // The cast writes the id as a whole number; a large double could appear in exponent form, such
    // as 1.23457e+06.
    setWindowTitle(QStringLiteral("Histórico dos pesos da pesagem %1").arg(qint64(idPesagem)));
    Query& q = *Q_Historico;
    q.Close();
    q.SetParam(QStringLiteral("ID_PESAGEM"), idPesagem);
    q.Open();
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    // The rows must exist before the loop, because setItem does not place a cell beyond the row
    // count.
    grdHistorico->setRowCount(q.RecordCount());
    int linha = 0;
    for (q.First(); !q.Eof(); q.Next(), ++linha) {
        const QString operacao = q.AsString(QStringLiteral("OPERACAO"));
        const QString origem = q.AsString(QStringLiteral("ORIGEM"));
        // Kept as a QVariant so that null can be told from zero: null leaves the cell blank, while
        // 2340 ms is shown as 2,3 seconds.
        const QVariant estavel = q.Value(QStringLiteral("Estável há (ms)"));
        // The texts are placed by position, so their order must match the enum Coluna. Weights are
        // written the Brazilian way without decimals: 25340 becomes 25.340.
        const QString textos[Colunas] = {
            q.AsString(QStringLiteral("Sequência")),
            DataHora(q.Value(QStringLiteral("Registrado em"))),
            DescricaoTipoPeso(q.AsString(QStringLiteral("TIPO_PESO"))),
            q.AsString(QStringLiteral("Item")),
            DescricaoOrigemPeso(operacao, origem),
            br.toString(q.AsFloat(QStringLiteral("Peso (Kg)")), 'f', 0),
            DataHora(q.Value(QStringLiteral("Leitura em"))),
            estavel.isNull() ? QString() : br.toString(estavel.toDouble() / 1000.0, 'f', 1),
            BytesImprimiveis(q.Value(QStringLiteral("QUADRO")).toByteArray()),
            q.AsString(QStringLiteral("Estação")),
            q.AsString(QStringLiteral("Usuário")),
        };
        // Both the operation and the origin are tested, so a reversal whose origin is DIGITADO
        // gets the reversal's colour and not that of a typed weight.
        const bool digitado = operacao == QLatin1String("LEITURA") && origem == QLatin1String("DIGITADO");
        const bool estorno = operacao == QLatin1String("ESTORNO");
        for (int c = 0; c < Colunas; ++c) {
            auto* item = new QTableWidgetItem(textos[c]);
            if (c == Peso || c == Estavel || c == Sequencia)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (digitado)
                item->setBackground(kCorDigitado);
            else if (estorno)
                item->setBackground(kCorEstorno);
            // The grid takes ownership of the cell and deletes the one that stood there from an
            // earlier call.
            grdHistorico->setItem(linha, c, item);
        }
    }
    // The number comes from the caller, since unsaved readings are not among the rows just read.
    // With 0 the line is hidden.
    lblPendentes->setVisible(pendentes > 0);
    lblPendentes->setText(QStringLiteral("%1 leitura(s) desta edição ainda não gravada(s): entram no histórico "
                                         "ao gravar a pesagem.")
                              .arg(pendentes));

    abrirImpressoes(idPesagem);
}

// Repeats the close, set, open and fill cycle of Abrir on the print query. The texts follow the
// five captions set in the constructor.
void TF_HistoricoPesos::abrirImpressoes(double idPesagem)
{
    Query& q = *Q_Impressoes;
    q.Close();
    q.SetParam(QStringLiteral("ID_PESAGEM"), idPesagem);
    q.Open();
    grdImpressoes->setRowCount(q.RecordCount());
    int linha = 0;
    for (q.First(); !q.Eof(); q.Next(), ++linha) {
        const int via = int(q.AsInteger(QStringLiteral("VIA")));
        // Numbers up to 1 read as the original; from 2 on TextoVia words the copy. A format other
        // than TEXTO, an empty one included, is shown as a page.
        const QString textos[5] = {
            via <= 1 ? QStringLiteral("Original") : TextoVia(via),
            q.AsString(QStringLiteral("FORMATO")) == QLatin1String("TEXTO") ? QStringLiteral("Texto")
                                                                            : QStringLiteral("Página"),
            q.AsString(QStringLiteral("ESTACAO")),
            q.AsString(QStringLiteral("USUARIO")),
            DataHora(q.Value(QStringLiteral("DATA_IMPRESSAO"))),
        };
        for (int c = 0; c < 5; ++c)
            grdImpressoes->setItem(linha, c, new QTableWidgetItem(textos[c]));
    }
    lblImpressoes->setText(TextoImpressoes(q.RecordCount()));
}
