// The weighing list's printing: the ticket of the current weighing in the plant's layout
// ("Imprimir &Ticket") and the weighing report ("&Imprime").
#include "screens/balanca.h"

#include "framework/db/query.h"
#include "framework/forms/prompt.h"
#include "framework/report/preview.h"
#include "framework/report/textprint.h"
#include "framework/report/textprintjob.h"
#include "screens/balancarelatorio.h"
#include "screens/balancaticket.h"
#include "session/utils.h"
#include "weighing/maintable.h"
#include "weighing/tickettexto.h"
#include "weighing/viasticket.h"

#include <QCheckBox>

using namespace MainTableField;

bool TF_Balanca::metodoC() const
{
    return ValorConfiguracao(QStringLiteral("CALCULO_FATURAMENTO")).toString() == QLatin1String("METODO_C");
}

const QImage& TF_Balanca::logoTicket()
{
    if (!logoTicketCarregado_) {
        logoTicketCarregado_ = true;
        try {
            if (const std::optional<QImage> logo = LogotipoEmpresa())
                logoTicket_ = *logo;
        } catch (...) {
            // The ticket prints with an empty logo box rather than not at all.
        }
    }
    return logoTicket_;
}

namespace {

// The row of Q_Empresa that holds the company, -1 when none does.
int linhaDaEmpresa(const Query& qEmpresa, int codigo)
{
    if (qEmpresa.Active())
        for (int row = 0; row < qEmpresa.RecordCount(); ++row)
            if (qEmpresa.ValueAt(row, QStringLiteral("CODIGO_EMPRESA")).toInt() == codigo)
                return row;
    return -1;
}

QString campoDaEmpresa(const Query& qEmpresa, int row, const char* campo)
{
    return row < 0 ? QString() : qEmpresa.ValueAt(row, QString::fromLatin1(campo)).toString();
}

} // namespace

std::unique_ptr<TTicketPagina> TF_Balanca::TicketPagina(LayoutTicket layout)
{
    Q_Ticket->Close();
    Q_Ticket->SetParam(QStringLiteral("ID_PESAGEM"), MainTable->Value(NumeroPesagem));
    Q_Ticket->Open();
    std::unique_ptr<TTicketPagina> ticket;
    switch (layout) {
    case LayoutTicket::B:
        ticket = std::make_unique<TTicketPagina>(LayoutTicketB());
        break;
    case LayoutTicket::D:
        ticket = std::make_unique<TTicketPagina>(LayoutTicketD());
        break;
    case LayoutTicket::C:
    case LayoutTicket::Texto: {  // the text layout is never drawn on a page; C stands for it
        // ppReport2BeforePrint: the weight taken first goes on the entry line.
        ticket = std::make_unique<TTicketPagina>(
            LayoutTicketC(TaraNaEntrada(MainTable->AsDateTime(DataPesoBruto), MainTable->AsDateTime(DataTara))));
        const int empresa = linhaDaEmpresa(*Q_Empresa, EmpresaSelecionada());
        ticket->SetCaption(QStringLiteral("RazaoEmpresa"), campoDaEmpresa(*Q_Empresa, empresa, "RAZAO_EMPRESA"));
        ticket->SetCaption(QStringLiteral("Endereco"), campoDaEmpresa(*Q_Empresa, empresa, "ENDERECO"));
        ticket->SetCaption(QStringLiteral("Cidade"), campoDaEmpresa(*Q_Empresa, empresa, "CIDADE"));
        ticket->SetCaption(QStringLiteral("Bairro"), campoDaEmpresa(*Q_Empresa, empresa, "BAIRRO"));
        break;
    }
    }
    ticket->SetTicket(Q_Ticket);
    // ppReport1BeforePrint / ppRLayout_DBeforePrint
    if (ticket->Logo && ticket->Logo->enabled)
        ticket->Logo->picture = logoTicket();
    return ticket;
}

void TF_Balanca::Cabecalho(TextPrinter& RDprint1, bool comMetodoC)
{
    CabecalhoTicketTexto(RDprint1, comMetodoC);
}

QByteArray TF_Balanca::TicketTexto(const QString& via)
{
    TOpcoesTicketTexto opcoes;
    opcoes.via = via;
    opcoes.metodoC = metodoC();
    opcoes.cabecalho = CheckBox3->isChecked();
    const int empresa = linhaDaEmpresa(*Q_Empresa, EmpresaSelecionada());
    opcoes.empresa = {campoDaEmpresa(*Q_Empresa, empresa, "RAZAO_EMPRESA"), campoDaEmpresa(*Q_Empresa, empresa, "ENDERECO"),
                      campoDaEmpresa(*Q_Empresa, empresa, "CIDADE")};
    TextPrinter RDprint1(LinhasTicketTexto);
    RDprint1.NewPageEvent = [this, m = opcoes.metodoC](TextPrinter& p) { Cabecalho(p, m); };
    MontarTicketTexto(RDprint1, DadosTicketTexto(*MainTable), opcoes);
    return RDprint1.ToEscP();
}

void TF_Balanca::ImprimirTicketTexto(const TextPrintDestination& destino)
{
    // The page is filled before anything reaches the printer: an error while filling sends
    // nothing, and counts nothing.
    const QVariant id = MainTable->Value(NumeroPesagem);
    SendTextJob(destino, TicketTexto(TextoVia(ProximaVia(id))));
    RegistrarImpressao(id, FormatoTicket::Texto);
}

void TF_Balanca::ImprimirTicketPagina(LayoutTicket layout)
{
    const QVariant id = MainTable->Value(NumeroPesagem);
    const std::unique_ptr<TTicketPagina> ticket = TicketPagina(layout);  // released on every way out
    ticket->MarcarVia(TextoVia(ProximaVia(id)));
    TF_Preview preview(this);
    preview.Impresso = [&] {
        ticket->MarcarVia(TextoVia(RegistrarImpressao(id, FormatoTicket::Pagina) + 1));
        preview.Attach(*ticket);
        preview.Produce();
    };
    preview.Execute(*ticket);
}

void TF_Balanca::SpeedButton11Click()
{
    if (!MainTable->Active() || MainTable->IsEmpty())
        return;
    const LayoutTicket layout = LayoutDoTicket(ValorConfiguracao(QStringLiteral("LAYOUT_TICKET_BALANCAO")));
    if (layout == LayoutTicket::Texto) {
        const std::optional<TextPrintDestination> destino = ChooseTextPrinter(this);
        if (!destino)  // a cancelled set-up prints nothing
            return;
        ImprimirTicketTexto(*destino);
        if (!destino->path.isEmpty())
            ShowInformation(MsgImpressaoEmArquivo(destino->path));
        return;
    }
    ImprimirTicketPagina(layout);
}

void TF_Balanca::B_PrintClick()
{
    TF_EntryGrid5::B_PrintClick();  // lists no grid for this form
    MainTable->FetchAll();          // the report is of the whole list
    TF_BalancaRelatorio relatorio(*this);
    relatorio.Preview(this);
}
