/*
 * Runs a live view of a serial line: bytes from the port go to the text pane as they are, then
 * through the monitor, whose frames become table rows. Configurar supplies the parsing rules,
 * Iniciar opens the port and Parar closes it. The button only emits alternar, so whoever receives
 * that signal must call Iniciar or Parar. Both displays are bounded, so a long session does not
 * grow without limit.
 */
#include "scale/monitorporta.h"

#include "scale/textos.h"

#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TMonitorPorta::TMonitorPorta(QWidget* parent) : QWidget(parent), porta_(new ComPort(this))
{
    setObjectName(QStringLiteral("pnlMonitor"));
    btnMonitorar = new QPushButton(QStringLiteral("&Monitorar"), this);
    btnMonitorar->setObjectName(QStringLiteral("btnMonitorar"));
    lblMonitor = new QLabel(QStringLiteral("Porta fechada."), this);
    lblMonitor->setObjectName(QStringLiteral("lblMonitor"));
    lblMonitor->setWordWrap(true);

    const QFont fixa = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    memoBytes = new QPlainTextEdit(this);
    memoBytes->setObjectName(QStringLiteral("memoBytes"));
    memoBytes->setReadOnly(true);
    memoBytes->setFont(fixa);
    // Each delivery appends two blocks, text and hexadecimal, so 400 blocks hold the last 200
    // deliveries; Qt drops the oldest.
    memoBytes->setMaximumBlockCount(kMaxLinhasBytes);
    memoBytes->setWordWrapMode(QTextOption::WrapAnywhere);

    grdQuadros = new QTableWidget(0, 3, this);
    grdQuadros->setObjectName(QStringLiteral("grdQuadros"));
    grdQuadros->setHorizontalHeaderLabels({QStringLiteral("Quadro"), QStringLiteral("Peso"), QStringLiteral("Estabilidade")});
    grdQuadros->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdQuadros->setFont(fixa);
    grdQuadros->verticalHeader()->hide();
    grdQuadros->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);

    auto* topo = new QHBoxLayout;
    topo->addWidget(btnMonitorar);
    topo->addWidget(lblMonitor, 1);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addLayout(topo);
    v->addWidget(new QLabel(QStringLiteral("Bytes recebidos (texto e, abaixo, hexadecimal)"), this));
    v->addWidget(memoBytes, 1);
    v->addWidget(new QLabel(QStringLiteral("Quadros e leitura"), this));
    v->addWidget(grdQuadros, 2);

    connect(btnMonitorar, &QPushButton::clicked, this, &TMonitorPorta::alternar);
    connect(porta_, &ComPort::dadosRecebidos, this, &TMonitorPorta::Receber);
    connect(porta_, &ComPort::linhaPerdida, this, [this] {
        lblMonitor->setText(QStringLiteral("A linha caiu (%1).").arg(porta_->Port));
    });
}

TMonitorPorta::~TMonitorPorta()
{
    // Closes the line while monitor_ still exists; the port object itself is a child and is
    // deleted later by the base class.
    porta_->Close();
}

void TMonitorPorta::Configurar(const TParametrizacaoPeriferico& p)
{
    monitor_.Configurar(p);
}

bool TMonitorPorta::Iniciar(const std::function<void(ComPort&)>& ajustar)
{
    // Stopping first means the settings are changed on a closed port, and leaves the button reset
    // should opening fail.
    Parar();
    ajustar(*porta_);
    // The record is assigned to itself and stays as it was; the call is made for the fresh framer
    // and parser.
    monitor_.Configurar(monitor_.Parametrizacao()); // nothing half-framed from an earlier run
    QString erro;
    if (!porta_->Open(&erro)) {
        lblMonitor->setText(QStringLiteral("Não foi possível abrir %1: %2").arg(porta_->Port, erro));
        return false;
    }
    porta_->ClearBuffer(true, true);
    lblMonitor->setText(QStringLiteral("Monitorando %1.").arg(porta_->Port));
    btnMonitorar->setText(QStringLiteral("&Parar"));
    return true;
}

void TMonitorPorta::Parar()
{
    // The label changes only if a line was open, so an earlier message about a failed opening or a
    // dropped line stays readable. The button is reset either way.
    if (porta_->Connected()) {
        porta_->Close();
        lblMonitor->setText(QStringLiteral("Porta fechada."));
    }
    btnMonitorar->setText(QStringLiteral("&Monitorar"));
}

void TMonitorPorta::Receber(const QByteArray& dados)
{
    // The raw bytes are shown before any framing, so traffic is visible even when wrong delimiters
    // yield no frame.
    memoBytes->appendPlainText(BytesImprimiveis(dados));
    memoBytes->appendPlainText(QStringLiteral("    ") + BytesHexadecimais(dados));
    const TParametrizacaoPeriferico& p = monitor_.Parametrizacao();
    for (const QuadroMonitorado& q : monitor_.Receber(dados)) {
        // At 200 rows the oldest goes first, so the new row index must be taken after the removal:
        // 199, not 200.
        if (grdQuadros->rowCount() >= kMaxQuadros)
            grdQuadros->removeRow(0);
        const int linha = grdQuadros->rowCount();
        grdQuadros->insertRow(linha);
        // Only these two outcomes carry a weight; the others get a blank cell, since their peso of
        // 0 would look like a real reading.
        const bool lido = q.situacao == QuadroMonitorado::Situacao::Estavel ||
                          q.situacao == QuadroMonitorado::Situacao::EmMovimento;
        grdQuadros->setItem(linha, 0, new QTableWidgetItem(BytesImprimiveis(q.bytes)));
        auto* peso = new QTableWidgetItem(lido ? FormatarPesoVisor(q.peso, p.NumeroDecimais) : QString());
        peso->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grdQuadros->setItem(linha, 1, peso);
        grdQuadros->setItem(linha, 2, new QTableWidgetItem(TextoSituacaoQuadro(q.situacao)));
        grdQuadros->scrollToBottom();
    }
}
