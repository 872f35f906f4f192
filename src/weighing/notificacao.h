#pragma once
// The tare-divergence notice: a row of zanto.notificacao, waiting for the mailer, written
// while a weighing whose tare is off the vehicle's registered tare is saved.
#include "weighing/contextolista.h"

#include <QLocale>
#include <QString>
#include <optional>

class Query;

// The template body with its placeholders filled (any letter case, every occurrence).
QString PreencherMensagemTara(const QString& modelo, double diferencaTara, double taraVeiculo, double taraPesagem,
                              const QString& placa, const QString& motivo, const QLocale& locale = QLocale());

// The sender of a notification process for a user: the process's default sender first, else
// the user's own e-mail; empty when neither exists.
std::optional<QString> RemetenteNotificacao(int idProcesso, const QString& usuario);

// gerarNotify: `mainTable`'s current row is the weighing. Does nothing when the company has
// no template; warns and aborts silently (stopping the save) when no sender is configured;
// a failed insert shows "Erro no Envio de Email!" and the save goes on. Inside a transaction
// the insert runs under a savepoint, so its failure does not spoil the save.
void gerarNotify(const Query& mainTable, const TParametrosVenda& parametros, double p_pesoVeiculo,
                 double p_pesagemTara, double p_diferenca, const QString& p_motivo_liberacao);
