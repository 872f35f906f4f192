#pragma once
// The printed list of accounting inconsistencies: company and period in the header, one
// line per inconsistency with its full error text wrapped in the last column.
#include "framework/report/report.h"

#include <memory>

class Query;

// `query` holds CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO and DESCRICAO_ERRO.
std::unique_ptr<Report> CriaRelatorioInconsistencia(const Query* query, const QString& empresa,
                                                    const QString& periodo);
