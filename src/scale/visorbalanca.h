#pragma once
// The live weight display of a weighing form: the dark panel pnlVisorPesagem with the caption
// Label21, the weight lblPesoBruto in digits large enough to read across the booth, and the
// state of the scale in words (lblEstadoBalanca) as well as in colour: green and "ESTÁVEL",
// yellow and "EM MOVIMENTO", grey and "SEM COMUNICAÇÃO".
#include <QColor>
#include <QString>

class QFrame;
class QLabel;
class QWidget;

enum class EstadoBalanca { SemComunicacao, EmMovimento, Estavel };

class TVisorBalanca {
public:
    explicit TVisorBalanca(QWidget* pai);

    void Mostrar(EstadoBalanca estado);
    void MostrarPeso(const QString& texto) const;
    // Weight-file mode: the display is greyed and says nothing of a link.
    void Habilitar(bool habilitado) const;

    static QString Texto(EstadoBalanca estado);
    static QColor Cor(EstadoBalanca estado);

    QFrame* pnlVisorPesagem = nullptr;
    QLabel* Label21 = nullptr;
    QLabel* lblPesoBruto = nullptr;
    QLabel* lblEstadoBalanca = nullptr;
};
