// Session routines: what every dialog of the module asks the database about
// its session (server clock, current company, its name and logo), the IN-clause
// key table that hands lists of values to report statements, and the hand-over
// of the host's connection parameters. Each routine runs its own short-lived
// query on the alias "Data_Base" and frees it before returning, also on failure.
#pragma once

#include <QImage>
#include <QString>
#include <optional>

#include "platform/data/datetime.h"
#include "platform/data/variant.h"

alvor::data::DateTime DataHoraServidor();
alvor::data::Variant EmpresaAtual();  // a 32-bit integer variant (Null reads as 0)
QString NomeEmpresa(double codigoEmpresa);
std::optional<QImage> LogotipoEmpresa();  // none on any failure
void LimpaClausulaIn(int chave);
void InsereClausulaIn(int chave, const alvor::data::Variant& valor);  // "Tipo de dado inválido!"
QString LeParametrosSessao();
