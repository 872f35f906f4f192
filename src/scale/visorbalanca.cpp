/*
 * Builds and drives the live weight panel: a black frame holding a caption, the state in words and
 * the weight in large digits. Mostrar turns a state into one colour for both weight and word,
 * MostrarPeso sets the digits alone, and Habilitar greys the panel and blanks the state word. The
 * widgets belong to pai through Qt's parent chain, and placing the frame in a layout is left to
 * the caller.
 */
#include "scale/visorbalanca.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Leaves the palette alone when the colour is already there, since setting one makes Qt update the
// widget. The Disabled group is not touched, so a greyed display keeps its grey.
void CorDaFonte(QLabel* rotulo, const QColor& cor)
{
    QPalette p = rotulo->palette();
    if (p.color(QPalette::Active, QPalette::WindowText) == cor)
        return;
    p.setColor(QPalette::Active, QPalette::WindowText, cor);
    p.setColor(QPalette::Inactive, QPalette::WindowText, cor);
    rotulo->setPalette(p);
}

QFont Negrito(QFont f, int pontos)
{
    f.setPointSize(pontos);
    f.setBold(true);
    return f;
}

} // namespace

TVisorBalanca::TVisorBalanca(QWidget* pai)
{
    pnlVisorPesagem = new QFrame(pai);
    pnlVisorPesagem->setObjectName(QStringLiteral("pnlVisorPesagem"));
    pnlVisorPesagem->setFrameShape(QFrame::Panel);
    // A child widget fills itself with its Window colour only with this on; otherwise the black
    // would not appear.
    pnlVisorPesagem->setAutoFillBackground(true);
    QPalette fundo = pnlVisorPesagem->palette();
    fundo.setColor(QPalette::Window, QColor(0, 0, 0));
    fundo.setColor(QPalette::WindowText, QColor(255, 255, 255));
    pnlVisorPesagem->setPalette(fundo);

    Label21 = new QLabel(QStringLiteral("Peso Bruto"), pnlVisorPesagem);
    Label21->setObjectName(QStringLiteral("Label21"));
    Label21->setFont(Negrito(Label21->font(), 12));
    lblEstadoBalanca = new QLabel(pnlVisorPesagem);
    lblEstadoBalanca->setObjectName(QStringLiteral("lblEstadoBalanca"));
    lblEstadoBalanca->setFont(Negrito(lblEstadoBalanca->font(), 18));
    lblPesoBruto = new QLabel(QStringLiteral("Peso"), pnlVisorPesagem);
    lblPesoBruto->setObjectName(QStringLiteral("lblPesoBruto"));
    lblPesoBruto->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // About 60 px digits on a 1366 x 768 screen.
    lblPesoBruto->setFont(Negrito(lblPesoBruto->font(), 56));

    // Room for the longest word and for a six-digit weight from the start, so that the panel
    // never reflows while the state and the weight change.
    lblEstadoBalanca->setMinimumWidth(lblEstadoBalanca->fontMetrics().horizontalAdvance(Texto(EstadoBalanca::SemComunicacao)) + 4);
    lblPesoBruto->setMinimumWidth(lblPesoBruto->fontMetrics().horizontalAdvance(QStringLiteral("888.888")) + 8);

    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(Label21);
    esquerda->addStretch();
    esquerda->addWidget(lblEstadoBalanca);
    auto* layout = new QHBoxLayout(pnlVisorPesagem);
    layout->setContentsMargins(10, 4, 14, 4);
    layout->addLayout(esquerda);
    layout->addStretch();
    layout->addWidget(lblPesoBruto);
    Mostrar(EstadoBalanca::SemComunicacao);
}

QString TVisorBalanca::Texto(EstadoBalanca estado)
{
    switch (estado) {
    case EstadoBalanca::Estavel: return QStringLiteral("ESTÁVEL");
    case EstadoBalanca::EmMovimento: return QStringLiteral("EM MOVIMENTO");
    // The break leads to the return after the switch, so a value outside the enum also reads as no
    // communication.
    case EstadoBalanca::SemComunicacao: break;
    }
    return QStringLiteral("SEM COMUNICAÇÃO");
}

QColor TVisorBalanca::Cor(EstadoBalanca estado)
{
    switch (estado) {
    case EstadoBalanca::Estavel: return QColor(0, 128, 0);
    case EstadoBalanca::EmMovimento: return QColor(255, 255, 0);
    case EstadoBalanca::SemComunicacao: break;
    }
    return QColor(128, 128, 128);
}

void TVisorBalanca::Mostrar(EstadoBalanca estado)
{
    const QColor cor = Cor(estado);
    CorDaFonte(lblPesoBruto, cor);
    CorDaFonte(lblEstadoBalanca, cor);
    // Habilitar(false) blanked the word, and this test keeps a later state from writing it back,
    // while the colours are set regardless. After Habilitar(true) the word returns with the next
    // call of Mostrar.
    if (lblEstadoBalanca->isEnabled())
        lblEstadoBalanca->setText(Texto(estado));
}

void TVisorBalanca::MostrarPeso(const QString& texto) const
{
    lblPesoBruto->setText(texto);
}

void TVisorBalanca::Habilitar(bool habilitado) const
{
    pnlVisorPesagem->setEnabled(habilitado);
    Label21->setEnabled(habilitado);
    lblPesoBruto->setEnabled(habilitado);
    lblEstadoBalanca->setEnabled(habilitado);
    if (!habilitado)
        lblEstadoBalanca->clear();
}
