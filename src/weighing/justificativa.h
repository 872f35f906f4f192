#pragma once
// The release of a loading-weight divergence by a supervisor: the justification record the
// list fills, the dialog's texts and figures, the release statement, and the notice mailed to
// the supervisor's superiors (settings, recipients, subject, body template). No widgets.
#include <QChar>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

// What the list hands to the justification dialog.
struct TDadosJustificativa {
    double codigoEmpresa = 0;
    QChar tipo;
    double idPesagem = 0;
    double pesagem1 = 0;     // the weighing's net weight
    double pesagem2 = 0;     // the weight dispatched on the loading lists
    double diferenca = 0;
    double limiteMenor = 0;
    double limiteMaior = 0;
    QString romaneio;        // the loading-list numbers
    QDateTime ultimaPesagem; // not filled
    QString placa;           // plate " / " state
    QString strMensagem;     // the dialog's headline
    QString usuario;         // the supervisor as typed in the login
    QString strJustificativa;  // the trimmed justification, for the mail
};

namespace justificativa {

constexpr int kTamanhoMaximo = 1020;  // characters of the memo
constexpr int kTamanhoMinimo = 10;    // characters, blanks around it not counted
constexpr int kTamanhoDestinatarios = 255;

QString MsgDiferencaPeso();   // the headline, with its quotation marks
QString MsgJustificativaCurta();
// The error of a failed release: the fixed text, a line break and the error's text.
QString MsgErroGravar(const QString& erro);
bool JustificativaSuficiente(const QString& texto);

// The five header panels and the five figures below them ("###,###,##0" or with three
// decimals, followed by " Kg").
QStringList Cabecalhos();
QStringList Valores(const TDadosJustificativa& d, const QLocale& locale = QLocale());
// The widths of `n` panels side by side in a row `largura` wide: a fifth (an n-th) each,
// rounded, the last one the remainder.
QList<int> LargurasColunas(int largura, int n = 5);

// Releases every loading list of the weighing in the name of the connected user, who must be
// allowed to (checked by the server). Parameters ID_PESAGEM, JUSTIFICATIVA (as typed).
QStringList LiberarDivergenciaSQL();
// The company's mail settings (parameter codigo_empresa), for a login allowed to release only.
QStringList ParametrosEmailSQL();
// The "PE" addresses of the superiors of the employee whose user name is :usuario.
QStringList DestinatariosSQL();
// Each address followed by ";", never longer than 255 characters: an address that would be
// cut is left out with the ones after it, so that no mail goes to a cut-off address.
QString ListaDestinatarios(const QStringList& emails);
QString Assunto(const QString& romaneio);

// What became of the notice of a release.
enum class AvisoSuperiores { Enviando, SemConfiguracaoEmail, SemDestinatarios };
// The confirmation shown once a release is recorded: the weighing released, and whether the
// superiors are being told (a release nobody hears of is said so).
QString MsgLiberada(double idPesagem, AvisoSuperiores aviso);
// The body template, evaluated by the database (parameters data, usuario, romaneio,
// diferenca, balancao, carregamento, justificativa).
QStringList ModeloNotificacaoPeso();
QStringList CorpoNotificacaoSQL(const QString& modelo);

} // namespace justificativa
