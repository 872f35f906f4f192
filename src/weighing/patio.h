#pragma once
// The yard: the trucks on site are the open weighings (neither cancelled nor with both
// weights) that already took a first weight; each has been there since that first weight.
// The station's settings say from how many minutes a stay is long (atenção) and too long
// (alerta).
#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariant>

struct LimitesPatio {
    int atencao = 60;  // minutes
    int alerta = 120;
};
// The station's settings as stored (empty or 0: the defaults; an alert before the attention
// limit counts from the attention limit).
LimitesPatio LimitesDoPatio(const QVariant& atencao, const QVariant& alerta);

enum class FaixaPatio { Normal, Atencao, Alerta };
FaixaPatio FaixaDoTempo(qint64 segundos, const LimitesPatio& limites);
QColor CorDaFaixa(FaixaPatio faixa);

// "0h07", "2h45", "26h05": hours and minutes on site (never negative).
QString TextoTempoPatio(qint64 segundos);
// "Até 60 min", "60 a 120 min", "Mais de 120 min".
QStringList LegendasPatio(const LimitesPatio& limites);

// Parameter :CODIGO_EMPRESA. Columns ID_PESAGEM, PLACA, CATEGORIA, AGUARDANDO, PRIMEIRA_PESAGEM,
// MOTORISTA, TRANSPORTADORA and AGORA (the server's clock), the longest stay first.
QStringList PatioSQL();
// Parameters :CODIGO_EMPRESA, :ESTACAO. Columns ATENCAO, ALERTA.
QStringList LimitesPatioSQL();
