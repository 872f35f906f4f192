/*
 * Lists the trucks in the yard and colours their rows by how long they have been there. Abrir
 * reads the limits and starts the clock timer, and Atualizar loads the rows together with the
 * server's time. Between loads the timer calls Redesenhar, which works out times and colours
 * without touching the database. Change notices pass through aviso, which reloads the list or puts
 * the reload off while the connection is busy.
 */
#include "screens/patio.h"

#include "framework/db/connection.h"
#include "framework/db/query.h"
#include "framework/forms/guard.h"
#include "framework/forms/toolbar.h"
#include "session/utils.h"
#include "weighing/avisopesagens.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

TF_Patio::TF_Patio(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("F_Patio"));
    setWindowTitle(QStringLiteral("Pátio - caminhões na planta"));
    Q_Patio = new Query(this);
    Q_Patio->setObjectName(QStringLiteral("Q_Patio"));
    Q_Patio->SetSQL(PatioSQL());
    Q_Limites = new Query(this);
    Q_Limites->setObjectName(QStringLiteral("Q_Limites"));
    Q_Limites->SetSQL(LimitesPatioSQL());

    lblResumo = new QLabel(this);
    lblResumo->setObjectName(QStringLiteral("lblResumo"));
    QFont negrito = lblResumo->font();
    negrito.setBold(true);
    negrito.setPointSizeF(negrito.pointSizeF() * 1.2);
    lblResumo->setFont(negrito);
    grdPatio = new QTableWidget(0, Colunas, this);
    grdPatio->setObjectName(QStringLiteral("grdPatio"));
    // The captions follow the enum of columns, and the texts in Atualizar use the same order.
    grdPatio->setHorizontalHeaderLabels({QStringLiteral("Pesagem"), QStringLiteral("Placa"), QStringLiteral("Categoria"),
                                         QStringLiteral("Aguardando"), QStringLiteral("Primeira pesagem"),
                                         QStringLiteral("No pátio há"), QStringLiteral("Motorista"),
                                         QStringLiteral("Transportadora")});
    grdPatio->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdPatio->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdPatio->verticalHeader()->hide();
    grdPatio->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grdPatio->horizontalHeader()->setStretchLastSection(true);
    lblLegenda = new QLabel(this);
    lblLegenda->setObjectName(QStringLiteral("lblLegenda"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(lblResumo);
    v->addWidget(grdPatio, 1);
    v->addWidget(lblLegenda);
    resize(900, 420);

    relogio_ = new QTimer(this);
    relogio_->setInterval(RelogioMs);
    // This timer is started in Abrir, once the limits and the rows are there to draw from.
    connect(relogio_, &QTimer::timeout, this, GuardedSlot([this] { Redesenhar(); }));
    adiar_ = new QTimer(this);
    // Starting a running QTimer restarts it, so several notices that arrive while the connection
    // is busy end in one retry, 200 ms after the last of them.
    adiar_->setSingleShot(true);
    adiar_->setInterval(200);
    connect(adiar_, &QTimer::timeout, this, GuardedSlot([this] { aviso(); }));
    avisos_ = new AvisoPesagens(this);
    // The ids in the notice are not used: a change to one weighing reloads the whole list.
    connect(avisos_, &AvisoPesagens::PesagensAlteradas, this, Guarded([this](const QList<int>&) { aviso(); }));
}

void TF_Patio::Abrir(int empresa)
{
    empresa_ = empresa;
    Q_Limites->Close();
    Q_Limites->SetParam(QStringLiteral("CODIGO_EMPRESA"), empresa);
    Q_Limites->SetParam(QStringLiteral("ESTACAO"), NomeEstacao());
    Q_Limites->Open();
    // The limits are read for this company and station and kept until the next Abrir. They have to
    // be set before Atualizar, which ends in Redesenhar and sorts the times into bands by them.
    limites = LimitesDoPatio(Q_Limites->Value(QStringLiteral("ATENCAO")), Q_Limites->Value(QStringLiteral("ALERTA")));
    const QStringList legendas = LegendasPatio(limites);
    QString legenda;
    // The band's enum value is the index into the legend texts, so LegendasPatio must return them
    // in the enum's order.
    for (FaixaPatio f : {FaixaPatio::Normal, FaixaPatio::Atencao, FaixaPatio::Alerta})
        legenda += QStringLiteral("<span style='background:%1'>&nbsp;&nbsp;&nbsp;&nbsp;</span> %2&nbsp;&nbsp;&nbsp;")
                       .arg(CorDaFaixa(f).name(), legendas.at(int(f)));
    lblLegenda->setText(legenda);
    Atualizar();
    relogio_->start();
}

void TF_Patio::aviso()
{
    // A statement of this station may be waiting (its event loop runs timers): later, then.
    if (Database1().InTransaction() || SessaoOcupada(Database1().Handle())) {
        adiar_->start();
        return;
    }
    // Until Abrir has set a company the field holds 0, and notices are ignored.
    if (empresa_ != 0)
        Atualizar();
}

void TF_Patio::Atualizar()
{
    // The selection is remembered by weighing number and not by position: when a truck above
    // leaves, the selected one moves from row 3 to row 2 and is still found.
    const int linhaAtual = grdPatio->currentRow();
    const QString pesagemAtual = linhaAtual >= 0 && grdPatio->item(linhaAtual, Pesagem)
                                     ? grdPatio->item(linhaAtual, Pesagem)->text()
                                     : QString();
    Q_Patio->Close();
    Q_Patio->SetParam(QStringLiteral("CODIGO_EMPRESA"), empresa_);
    Q_Patio->Open();
    // The server's time comes with the rows, or from a separate call when there are none. The
    // elapsed timer starts right after it, so later times are counted from the server's clock and
    // do not depend on the station's.
    agoraServidor_ = Q_Patio->IsEmpty() ? DataHoraServidor() : Q_Patio->AsDateTime(QStringLiteral("AGORA"));
    desdeLeitura_.start();
    const Query& q = *Q_Patio;
    grdPatio->setRowCount(q.RecordCount());
    for (int r = 0; r < q.RecordCount(); ++r) {
        // The text for the Tempo column stays empty here; Redesenhar fills it at the end of this
        // method.
        const QString textos[Colunas] = {
            q.ValueAt(r, QStringLiteral("ID_PESAGEM")).toString(),
            q.ValueAt(r, QStringLiteral("PLACA")).toString(),
            q.ValueAt(r, QStringLiteral("CATEGORIA")).toString(),
            q.ValueAt(r, QStringLiteral("AGUARDANDO")).toString(),
            q.ValueAt(r, QStringLiteral("PRIMEIRA_PESAGEM")).toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")),
            QString(),
            q.ValueAt(r, QStringLiteral("MOTORISTA")).toString(),
            q.ValueAt(r, QStringLiteral("TRANSPORTADORA")).toString(),
        };
        for (int c = 0; c < Colunas; ++c) {
            auto* item = new QTableWidgetItem(textos[c]);
            if (c == Pesagem || c == Tempo)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grdPatio->setItem(r, c, item);
        }
        if (textos[Pesagem] == pesagemAtual)
            grdPatio->setCurrentCell(r, 0);
    }
    lblResumo->setText(q.RecordCount() == 1 ? QStringLiteral("1 caminhão no pátio")
                                            : QStringLiteral("%1 caminhões no pátio").arg(q.RecordCount()));
    Redesenhar();
}

qint64 TF_Patio::SegundosNoPatio(int linha) const
{
    // A row outside the loaded result counts as 0 seconds.
    if (linha < 0 || linha >= Q_Patio->RecordCount())
        return 0;
    const QDateTime primeira = Q_Patio->ValueAt(linha, QStringLiteral("PRIMEIRA_PESAGEM")).toDateTime();
    // Time up to the last load plus time since then: first weighing at 08:00:00, load at 08:30:00
    // and 45 s elapsed give 1800 + 45 = 1845 seconds. The division drops a part of a second.
    return primeira.secsTo(agoraServidor_) + desdeLeitura_.elapsed() / 1000;
}

void TF_Patio::Redesenhar()
{
    QFont negrito = grdPatio->font();
    negrito.setBold(true);
    for (int r = 0; r < grdPatio->rowCount(); ++r) {
        // Grid row r is taken to be query row r, so sorting the grid on its own would put times
        // and colours on the wrong trucks.
        const qint64 segundos = SegundosNoPatio(r);
        const FaixaPatio faixa = FaixaDoTempo(segundos, limites);
        const QColor cor = CorDaFaixa(faixa);
        for (int c = 0; c < Colunas; ++c)
            if (QTableWidgetItem* item = grdPatio->item(r, c)) {
                item->setBackground(cor);
                if (c == Tempo) {
                    item->setText(TextoTempoPatio(segundos));
                    // The font is set in both cases, so bold depends only on the band worked out
                    // in this pass.
                    item->setFont(faixa == FaixaPatio::Alerta ? negrito : grdPatio->font());
                }
            }
    }
}
