#pragma once
// What the weighing detail form and the save checks need from the weighing list that owns the
// record set: the list fills one TContextoLista and hands it to the form; the form keeps
// nothing of the weighing itself.
#include "scale/periferico.h"

#include <QString>
#include <functional>

class Query;

// The company's sale parameters the weighing rules read (the list's Q_ParametrosVenda).
struct TParametrosVenda {
    double PERCENTUAL_TOLERANCIA_TARA = 0;
    double PESO_MAXIMO_BALANCAO = 0;
    double PESO_MINIMO_BALANCAO = 0;
    int PERMITE_PESAGEM_MULT_ROMANEIO = 0;
    int ID_AUTO_TEXTO_TARA_LOGISTICA = 0;
    QString EMAIL_DEST_TARA_LOGISTICA;
    QString ASSUNTO;   // of the tare-notice template
    QString MENSAGEM;  // of the tare-notice template
};
// From the current row of a query holding those columns (a missing column counts as empty).
TParametrosVenda LerParametrosVenda(const Query& q);

struct TContextoLista {
    Query* MainTable = nullptr;        // the list's record set, current row = the weighing
    Query* Q_PesoRomaneio = nullptr;   // the list's loaded-weight statement
    Query* Q_PesoTipoFrota = nullptr;  // the list's fleet-type limits
    Query* Q_Funcionario = nullptr;    // the list's employee rights (:USERNAME)
    double* nDiferencaPeso = nullptr;  // the list's last loaded-weight difference
    std::function<TParametrosVenda()> ParametrosVenda;
    // UTILIZA_CTRL_PESAGEM_PARCIAL of the category chosen in the list.
    std::function<int()> UtilizaCtrlPesagemParcial;
    // Switches the list to "Fechadas" (true) or "Pendentes" (false).
    std::function<void(bool fechadas)> MostrarAba;
    // The workstation's scale configuration as the list loaded it (the list's own, read at
    // each opening; null: no configuration).
    const TParametrizacaoPeriferico* parametroPeriferico = nullptr;
    // A configuration stored from a detail form (an indicator preset): the list keeps it.
    std::function<void(const TParametrizacaoPeriferico&)> ParametrizacaoAlterada;
};
