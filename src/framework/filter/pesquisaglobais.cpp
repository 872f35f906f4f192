#include "framework/filter/pesquisaglobais.h"

#include "framework/filter/pesquisaglobal.h"
#include "framework/filter/pesquisaglobal2.h"
#include "framework/filter/pesquisaglobal5.h"
#include "framework/filter/pesquisaglobal5report.h"

TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;
TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;
TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;
TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;

namespace {
template <class T>
void liberar(T*& global)
{
    T* dialogo = global;
    global = nullptr;
    delete dialogo;
}
}

void CriarPesquisas()
{
    if (!F_PesquisaGlobal)
        F_PesquisaGlobal = new TF_PesquisaGlobal();
    if (!F_PesquisaGlobal2)
        F_PesquisaGlobal2 = new TF_PesquisaGlobal2();
    if (!F_PesquisaGlobal5)
        F_PesquisaGlobal5 = new TF_PesquisaGlobal5();
    // Not released at shut-down: it stays until the process ends (a widget must not outlive
    // the application object, so nothing frees it later either).
    if (!F_PesquisaGlobal5Report)
        F_PesquisaGlobal5Report = new TF_PesquisaGlobal5Report();
}

void LiberarPesquisas()
{
    liberar(F_PesquisaGlobal);
    liberar(F_PesquisaGlobal2);
    liberar(F_PesquisaGlobal5);
}
