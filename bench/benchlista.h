#pragma once
// The list's side of a benchmark on the detail form: the list's record set opened on the closed
// weighings of the bench weighing's day, standing on that weighing.
#include "benchdb.h"
#include "support/listapesagens.h"

#include <cstdio>

inline bool AbrirNaPesagem(ListaPesagens& l, const PesagemBench& p, qlonglong categoria)
{
    SetMainTableParams(l.q, QStringLiteral("F"), p.empresa, p.dia, p.dia, categoria);
    l.q.Open();
    if (l.q.Locate(MainTableField::NumeroPesagem, p.id))
        return true;
    std::fprintf(stderr, "weighing %lld not in its list\n", p.id);
    return false;
}
