#pragma once
// The weighing list's side of a detail form under test: the list's record set with its update
// statements, the weight look-ups a save reads, and the context the list hands the form.
#include "framework/db/query.h"
#include "session/utils.h"
#include "weighing/contextolista.h"
#include "weighing/divergencia.h"
#include "weighing/maintable.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QTime>

struct ListaPesagens {
    Query q, qPeso, qFrota;
    UpdateSql upd;
    TContextoLista lista;
    double nDiferencaPeso = 0;

    // The list's record set as the list sets it up (with its display formats when `formatos`),
    // handed to the form through the context.
    void PrepararLista(bool formatos = true)
    {
        SetUpMainTable(q, upd);
        if (formatos)
            SetMainTableDisplayFormats(q);
        lista.MainTable = &q;
        lista.nDiferencaPeso = &nDiferencaPeso;
    }

    // The weight look-ups, and the list's answers a form asks for: no sales parameters, no
    // partial weighing, tabs left alone. A test sets its own answers after this.
    void LigarPesos()
    {
        qPeso.SetSQL(PesoRomaneioSQL());
        qFrota.SetSQL(PesoTipoFrotaSQL());
        lista.Q_PesoRomaneio = &qPeso;
        lista.Q_PesoTipoFrota = &qFrota;
        lista.ParametrosVenda = [] { return TParametrosVenda{}; };
        lista.UtilizaCtrlPesagemParcial = [] { return 0; };
        lista.MostrarAba = [](bool) {};
    }

    // A new row of company 1 filled as the list fills it: the next weighing number, the category
    // and its invoice check, today's date, the weights `pesos` at zero, the session's user.
    static void NovaPesagem(Query& t, int categoria, int confereFaturamento, const QStringList& pesos)
    {
        using namespace MainTableField;
        t.SetValue(NumeroPesagem, ProximoSequencial(QStringLiteral("ZANTO_PEC.SQ_PESAGEM")));
        t.SetValue(QStringLiteral("ID_CATEGORIA_PESAGEM"), categoria);
        t.SetValue(QStringLiteral("CONFERE_FATURAMENTO"), confereFaturamento);
        t.SetValue(QStringLiteral("CODIGO_EMPRESA"), 1);
        t.SetValue(QStringLiteral("DATA_CRIACAO"), QDateTime(QDate::currentDate(), QTime(0, 0)));
        for (const QString& f : pesos)
            t.SetValue(f, 0.0);
        t.SetValue(Usuario, UsuarioAtual());
    }
    static QStringList PesosDaPesagem()
    {
        using namespace MainTableField;
        return {PesoBruto, Tara, Liquido};
    }
};
