#pragma once
// Opens a weighing of the list for change as the operator does (located, then "Altera") and runs
// `passos` in the detail form that comes up; other modal windows are left as they come.
#include "framework/forms/modal.h"
#include "screens/balanca.h"
#include "screens/balancadetalhe.h"
#include "support/test_forms_support.h"
#include "weighing/maintable.h"

#include <gtest/gtest.h>

#include <functional>

inline void AlterarNaLista(TF_Balanca& lista, int numero, const std::function<void(TF_BalancaDetalhe&)>& passos)
{
    ASSERT_TRUE(lista.MainTable->Locate(MainTableField::NumeroPesagem, numero));
    ModalScript modal([&](QWidget& w) {
        auto* d = qobject_cast<TF_BalancaDetalhe*>(&w);
        if (!d)
            return 0;
        ShowActive(w);
        passos(*d);
        return 0;
    });
    lista.B_Altera->click();
}
