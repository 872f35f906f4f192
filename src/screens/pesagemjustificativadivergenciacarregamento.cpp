/*
 * Asks a supervisor to justify a loading-weight difference, records the release and then has the
 * superiors notified by mail. The caller fills dadosJustificativa before showing the form, because
 * FormShow copies it into the panels on show. Saving checks the text, runs the release statement,
 * closes the form and only then prepares the mail, so a mail problem cannot hold back a release.
 * The mail is put together here from three queries and sent by a background task that works on
 * copied values.
 */
#include "screens/pesagemjustificativadivergenciacarregamento.h"

#include "framework/db/connection.h"
#include "framework/db/errors.h"
#include "framework/db/query.h"
#include "framework/forms/guard.h"
#include "framework/forms/prompt.h"
#include "framework/forms/toolbar.h"
#include "framework/mail/enviar.h"
#include "framework/mail/segundoplano.h"
#include "framework/widgets/limitetexto.h"
#include "session/utils.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace justificativa;

namespace {

// Both rows are built from these framed labels. They get a parent but no layout, so they have no
// useful position until FormResize places them.
QLabel* painel(QWidget* pai, const char* nome, bool negrito)
{
    auto* p = new QLabel(pai);
    p->setObjectName(QString::fromLatin1(nome));
    p->setAlignment(Qt::AlignCenter);
    p->setFrameShape(QFrame::Panel);
    p->setFrameShadow(QFrame::Raised);
    if (negrito) {
        // The label's own font is copied and only its weight changed, which keeps family and size
        // as they were.
        QFont f = p->font();
        f.setBold(true);
        p->setFont(f);
    }
    return p;
}

// A bound text never travels as SQL null: joined to the body it would empty it.
QString texto(const QString& s) { return s.isNull() ? QStringLiteral("") : s; }

} // namespace

TF_PesagemJustificativaDivergenciaCarregamento::TF_PesagemJustificativaDivergenciaCarregamento(QWidget* parent)
    : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_PesagemJustificativaDivergenciaCarregamento"));
    setWindowTitle(QStringLiteral("Justificativa Diferença de Peso"));
    btnGravar = ToolBar()->AddButton(QStringLiteral("btnGravar"), QStringLiteral("&Gravar"),
                                     QStringLiteral("Gravar Justificativa"), Glyph::Grava, B_Sair);

    auto* l = new QVBoxLayout(ClientArea());
    pnlMensagemSuperior = painel(ClientArea(), "pnlMensagemSuperior", true);
    pnlMensagemSuperior->setMinimumHeight(34);
    {
        // WindowText is the palette role a label draws its text with. Changing it in a copy leaves
        // the other colours alone.
        QPalette p = pnlMensagemSuperior->palette();
        p.setColor(QPalette::WindowText, Qt::red);
        pnlMensagemSuperior->setPalette(p);
    }
    l->addWidget(pnlMensagemSuperior);

    pnlCabecalho = new QWidget(ClientArea());
    pnlCabecalho->setObjectName(QStringLiteral("pnlCabecalho"));
    pnlValores = new QWidget(ClientArea());
    pnlValores->setObjectName(QStringLiteral("pnlValores"));
    for (QWidget* linha : {pnlCabecalho, pnlValores}) {
        linha->setFixedHeight(26);
        // The rows have no layout of their own, so their resize events are watched here and
        // eventFilter places the panels again whenever a row changes width.
        linha->installEventFilter(this);
        l->addWidget(linha);
    }
    pnlCol01 = painel(pnlCabecalho, "pnlCol01", true);
    pnlCol02 = painel(pnlCabecalho, "pnlCol02", true);
    pnlCol03 = painel(pnlCabecalho, "pnlCol03", true);
    pnlCol04 = painel(pnlCabecalho, "pnlCol04", true);
    pnlCol05 = painel(pnlCabecalho, "pnlCol05", true);
    pnlLin01 = painel(pnlValores, "pnlLin01", false);
    pnlLin02 = painel(pnlValores, "pnlLin02", false);
    pnlLin03 = painel(pnlValores, "pnlLin03", false);
    pnlLin04 = painel(pnlValores, "pnlLin04", false);
    pnlLin05 = painel(pnlValores, "pnlLin05", false);

    lblMensagemJustificativa = new QLabel(QStringLiteral("Justifique a diferença para continuar!"), ClientArea());
    lblMensagemJustificativa->setObjectName(QStringLiteral("lblMensagemJustificativa"));
    Label1 = new QLabel(QStringLiteral("Justificativa"), ClientArea());
    Label1->setObjectName(QStringLiteral("Label1"));
    memoJustificativa = new QPlainTextEdit(ClientArea());
    memoJustificativa->setObjectName(QStringLiteral("memoJustificativa"));
    Label1->setBuddy(memoJustificativa);
    mmNotificacaoPeso = new QPlainTextEdit(ClientArea());
    mmNotificacaoPeso->setObjectName(QStringLiteral("mmNotificacaoPeso"));
    // The hidden editor serves as storage: enviarNotificacao reads the template back from it, so a
    // change to its text changes the mail.
    mmNotificacaoPeso->setPlainText(ModeloNotificacaoPeso().join(QLatin1Char('\n')));
    mmNotificacaoPeso->setVisible(false);
    l->addSpacing(6);
    l->addWidget(lblMensagemJustificativa);
    l->addWidget(Label1);
    // The memo is the only item with a stretch factor, so it takes the extra height when the form
    // grows.
    l->addWidget(memoJustificativa, 1);

    LimitarTamanho(memoJustificativa, kTamanhoMaximo);
    connect(btnGravar, &QAbstractButton::clicked, this, GuardedSlot([this] { btnGravarClick(); }));
    resize(760, 330);
}

// A spontaneous show event comes from the window system, for instance when a minimised window is
// restored. Skipping it keeps the focus where the user left it.
void TF_PesagemJustificativaDivergenciaCarregamento::showEvent(QShowEvent* e)
{
    TF_Single_Form5::showEvent(e);
    if (!e->spontaneous())
        Guard([this] { FormShow(); });
}

// The filter only observes. The event goes on to the base class and its answer is returned, so the
// row still handles its own resize.
bool TF_PesagemJustificativaDivergenciaCarregamento::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && (watched == pnlCabecalho || watched == pnlValores))
        Guard([this] { FormResize(); });
    return TF_Single_Form5::eventFilter(watched, event);
}

void TF_PesagemJustificativaDivergenciaCarregamento::FormShow()
{
    pnlMensagemSuperior->setText(dadosJustificativa.strMensagem);
    const QStringList cabecalhos = Cabecalhos();
    const QStringList valores = Valores(dadosJustificativa);
    const QList<QLabel*> cols{pnlCol01, pnlCol02, pnlCol03, pnlCol04, pnlCol05};
    const QList<QLabel*> lins{pnlLin01, pnlLin02, pnlLin03, pnlLin04, pnlLin05};
    // The loop reads exactly five headings and five values, so both lists must hold at least five
    // entries, in the same order, for a value to stand under its heading.
    for (int i = 0; i < 5; ++i) {
        cols[i]->setText(cabecalhos[i]);
        lins[i]->setText(valores[i]);
    }
    // Places the panels at once, without depending on a resize event having come first.
    FormResize();
    memoJustificativa->setFocus(Qt::OtherFocusReason);
}

void TF_PesagemJustificativaDivergenciaCarregamento::FormResize()
{
    const QList<QLabel*> cols{pnlCol01, pnlCol02, pnlCol03, pnlCol04, pnlCol05};
    const QList<QLabel*> lins{pnlLin01, pnlLin02, pnlLin03, pnlLin04, pnlLin05};
    // Both rows go through the same calculation with five panels each. They share the form's
    // layout and thus its width, which keeps headings and values aligned.
    for (const auto& [linha, paineis] : {std::pair{pnlCabecalho, cols}, std::pair{pnlValores, lins}}) {
        const QList<int> larguras = LargurasColunas(linha->width(), int(paineis.size()));
        int x = 0;
        for (int i = 0; i < paineis.size(); ++i) {
            paineis[i]->setGeometry(x, 0, larguras[i], linha->height());
            // Each panel starts where the previous one ends: widths of 150, 150 and 200 give left
            // edges 0, 150 and 300.
            x += larguras[i];
        }
    }
}

void TF_PesagemJustificativaDivergenciaCarregamento::btnGravarClick()
{
    // Checked before the database is touched. A text that is too short leaves the form open with
    // what was typed, ready to be completed.
    if (!JustificativaSuficiente(memoJustificativa->toPlainText())) {
        ShowWarning(MsgJustificativaCurta());
        memoJustificativa->setFocus(Qt::OtherFocusReason);
        return;
    }
    SharedConnection& conexao = conexaoLiberacao ? *conexaoLiberacao : Database1();
    try {
        // The server records the release in the name of the connected user and checks the
        // right; the statement commits by itself (no transaction is open on that session).
        Query liberar(conexao);
        liberar.SetSQL(LiberarDivergenciaSQL());
        liberar.SetParam(QStringLiteral("ID_PESAGEM"), dadosJustificativa.idPesagem);
        liberar.SetParam(QStringLiteral("JUSTIFICATIVA"), memoJustificativa->toPlainText());
        liberar.Open();
    } catch (const Error& e) {
        ShowError(MsgErroGravar(e.message()));
        // SilentAbort must not return here: going on would reach accept() and report a release
        // that was not recorded. The form stays open with the text, so saving can be tried again.
        SilentAbort();
    }
    // Recorded: the dialog closes whatever happens to the mail, and the supervisor hears
    // whether the superiors are being told.
    accept();
    // This runs outside the try block, so an error here is not reported as a failed release,
    // though it does skip the message below. The memo and dadosJustificativa are still read after
    // accept(), so the form object must outlive this call.
    const AvisoSuperiores aviso = enviarNotificacao();
    ShowInformation(MsgLiberada(dadosJustificativa.idPesagem, aviso));
}

// Works in order: mail settings, recipients, body, sending. The first two can end it early with
// their own result, before a body is built. Enviando means that the task was handed over, not that
// the mail has arrived.
AvisoSuperiores TF_PesagemJustificativaDivergenciaCarregamento::enviarNotificacao()
{
    TDadosJustificativa& d = dadosJustificativa;
    SharedConnection& conexao = conexaoLiberacao ? *conexaoLiberacao : Database1();
    Query email(conexao);
    email.SetSQL(ParametrosEmailSQL());
    email.SetParam(QStringLiteral("codigo_empresa"), d.codigoEmpresa);
    email.Open();
    // A company without a mail server has no mail settings.
    if (email.IsEmpty() || email.AsString(QStringLiteral("host_smtp")).trimmed().isEmpty())
        return AvisoSuperiores::SemConfiguracaoEmail;

    Query destinatarios;
    destinatarios.SetSQL(DestinatariosSQL());
    destinatarios.SetParam(QStringLiteral("usuario"), texto(d.usuario));
    destinatarios.Open();
    QStringList enderecos;
    // With no rows the loop does not run and the address list stays empty, as it does for a user
    // without superiors.
    for (destinatarios.First(); !destinatarios.Eof(); destinatarios.Next())
        enderecos << destinatarios.AsString(QStringLiteral("EMAIL"));
    const QString para = ListaDestinatarios(enderecos);
    if (para.isEmpty())
        return AvisoSuperiores::SemDestinatarios;

    // d is a reference, so the trimmed text is also left in the form's public dadosJustificativa.
    d.strJustificativa = memoJustificativa->toPlainText().trimmed();
    Query corpo;
    // The database joins the template and the parameters into one text, read back as the field
    // "corpo". That is why the text parameters go through texto().
    corpo.SetSQL(CorpoNotificacaoSQL(mmNotificacaoPeso->toPlainText()));
    corpo.SetParam(QStringLiteral("DATA"), DataHoraServidor());
    corpo.SetParam(QStringLiteral("USUARIO"), texto(d.usuario));
    corpo.SetParam(QStringLiteral("ROMANEIO"), texto(d.romaneio));
    corpo.SetParam(QStringLiteral("DIFERENCA"), d.diferenca);
    corpo.SetParam(QStringLiteral("BALANCAO"), d.pesagem1);
    corpo.SetParam(QStringLiteral("CARREGAMENTO"), d.pesagem2);
    corpo.SetParam(QStringLiteral("JUSTIFICATIVA"), texto(d.strJustificativa));
    corpo.Open();
    const QString texto_corpo = corpo.AsString(QStringLiteral("corpo"));
    const QString assunto = Assunto(d.romaneio);

    // Everything the task needs is copied into locals first. The queries are destroyed when this
    // method returns, which can be before the mail is sent.
    const QString hostPop = email.AsString(QStringLiteral("host_pop"));
    const int portaPop = int(email.AsInteger(QStringLiteral("porta_pop")));
    const QString conta = email.AsString(QStringLiteral("email"));
    const QString senha = email.AsString(QStringLiteral("senha"));
    const QString hostSmtp = email.AsString(QStringLiteral("host_smtp"));
    const int portaSmtp = int(email.AsInteger(QStringLiteral("porta_smtp")));
    const int autenticacao = int(email.AsInteger(QStringLiteral("utiliza_autenticacao_servidor")));
    const int ssl = int(email.AsInteger(QStringLiteral("possui_conexao_segura_ssl")));
    EmSegundoPlano(
        [=] {
            // The lambda uses the copies and no member of the form, so it does not depend on the
            // form still existing. The same account and password are given after both the POP and
            // the SMTP host.
            Enviar(hostPop, portaPop, conta, senha, hostSmtp, portaSmtp, conta, senha, conta, QString(), para,
                   assunto, QString(), texto_corpo, autenticacao, ssl, QStringLiteral("text/plain"), 0, 1);
        },
        [](const QString& erro) {
            // The release stays recorded; the operator hears why the mail did not leave.
            if (!erro.isEmpty())
                ReportError(MailError(erro));
        });
    return AvisoSuperiores::Enviando;
}
