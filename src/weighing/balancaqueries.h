#pragma once
// The statements of the weighing list besides MainTable.
#include <QStringList>

QStringList QEmpresaSQL();          // companies the user may work with
QStringList QCategoriaSQL();        // every weighing category
QStringList QParametrosVendaSQL();  // :CODIGO_EMPRESA
QStringList QParametrosSQL();       // :CODIGO_EMPRESA
QStringList QBalancaPecSQL();       // :codigo_empresa
QStringList QRomaneioSQL();         // :ID_PESAGEM
QStringList QRecepcaoProdutoSQL();  // :ID_PESAGEM
QStringList QNotaSaidaSQL();        // :ID_PESAGEM
QStringList CancelaPesagemSQL();    // :USUARIO, :ID_PESAGEM, :VERSAO_REGISTRO (the row as read)
