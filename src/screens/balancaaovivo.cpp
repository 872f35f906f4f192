// The weighing list and the other stations: rows changed elsewhere are read again as soon as
// the server announces them, and rows another station is editing are marked.
#include "screens/balanca.h"

#include "framework/db/connection.h"
#include "framework/db/query.h"
#include "framework/forms/detailgrid.h"
#include "framework/forms/guard.h"
#include "framework/forms/toolbar.h"
#include "framework/widgets/bandedgrid.h"
#include "screens/patio.h"
#include "weighing/avisopesagens.h"
#include "weighing/edicaopesagem.h"
#include "weighing/maintable.h"

#include <QApplication>
#include <QScrollBar>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <utility>

using namespace MainTableField;

namespace {
// How often a refresh the list could not take is tried again.
constexpr int AdiarMs = 200;
} // namespace

void TF_Balanca::ligarAvisos()
{
    avisos_ = new AvisoPesagens(this);
    connect(avisos_, &AvisoPesagens::PesagensAlteradas, this,
            Guarded([this](const QList<int>& pesagens) { AtualizarPesagens(pesagens); }));
    adiar_ = new QTimer(this);
    adiar_->setSingleShot(true);
    adiar_->setInterval(AdiarMs);
    connect(adiar_, &QTimer::timeout, this, GuardedSlot([this] { AtualizarPesagens({}); }));
    // A row being edited elsewhere stands out in every tab, over the tab's own colours.
    for (BandedGrid* grade : {cxGridDBPendentes, cxGridDBFechadas, cxGridDBCanceladas}) {
        grade->SetRowColors([this, propria = grade->RowColorsFunction()](int row) {
            RowColors cores = propria ? propria(row) : RowColors{};
            if (!emEdicao_.isEmpty() && !EditadaPor(row).isEmpty())
                cores.background = CorEmEdicao;
            return cores;
        });
    }
}

QString TF_Balanca::EditadaPor(int row) const
{
    if (!MainTable->Active() || row < 0 || row >= MainTable->RecordCount())
        return {};
    return emEdicao_.value(MainTable->ValueAt(row, NumeroPesagem).toInt());
}

void TF_Balanca::lerEmEdicao()
{
    if (!avisos_ || !avisos_->Ativo())
        return;  // without the other stations' news a mark would only go stale
    emEdicao_ = PesagensEmEdicao();
    for (BandedGrid* grade : {cxGridDBPendentes, cxGridDBFechadas, cxGridDBCanceladas})
        grade->viewport()->update();
}

void TF_Balanca::AtualizarPesagens(const QList<int>& pesagens)
{
    for (int pesagem : pesagens)
        if (!alteradas_.contains(pesagem))
            alteradas_ << pesagem;
    if (alteradas_.isEmpty() || !MainTable->Active())
        return;
    // Not under a form that works on the list's row, nor inside a statement or a save of this
    // station (a timer may fire while a long statement waits): later, then.
    const bool ocupada = MainTable->GetState() != Query::State::Browse || QApplication::activeModalWidget()
                         || F_BalancaDetalhe->isVisible() || F_BalancaDetalheLocalEmbarque->isVisible()
                         || Database1().InTransaction() || SessaoOcupada(Database1().Handle());
    if (ocupada) {
        adiar_->start();
        return;
    }
    const QList<int> alteradas = std::exchange(alteradas_, {});
    // Rows already read are read again by number; a weighing the list does not hold yet (new,
    // or on a page not read) takes the list read again from its start.
    QSet<int> lidas;
    for (int row = 0; row < MainTable->RecordCount(); ++row)
        lidas.insert(MainTable->ValueAt(row, NumeroPesagem).toInt());
    const bool todasLidas = std::all_of(alteradas.begin(), alteradas.end(), [&](int p) { return lidas.contains(p); });
    BandedGrid* grade = GradeDaAba(AbaAtiva());
    const QVariant atual = MainTable->IsEmpty() ? QVariant() : MainTable->Value(NumeroPesagem);
    const int vertical = grade->verticalScrollBar()->value();
    const int horizontal = grade->horizontalScrollBar()->value();
    if (todasLidas && MainTable->Paged()) {
        QVariantList chaves;
        for (int pesagem : alteradas)
            chaves << pesagem;
        MainTable->ReloadKeys(chaves);
    } else {
        MainTable->Close();
        MainTable->Open();
    }
    if (atual.isValid() && !atual.isNull())
        MainTable->Locate(NumeroPesagem, atual);
    grade->verticalScrollBar()->setValue(vertical);
    grade->horizontalScrollBar()->setValue(horizontal);
    lerEmEdicao();
    Ativa_Desativa_Botoes();
    b_excel->setEnabled(MainTable->RecordCount() > 0);
    MainTableAfterScroll();
}

void TF_Balanca::btnPatioClick()
{
    if (!F_Patio)
        F_Patio = new TF_Patio(this);
    F_Patio->Abrir(EmpresaSelecionada());
    F_Patio->show();
    F_Patio->raise();
    F_Patio->activateWindow();
}
