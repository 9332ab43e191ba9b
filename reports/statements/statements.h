// The fixed SQL texts of the trip-closing statement dialog, in the ERP
// database's own dialect, kept as resource files (one .sql per query) and
// handed out as the lines a query holds. Only parameter values change between
// runs; the texts never do.
#pragma once

#include <QString>
#include <QStringList>

namespace alvor::data {
class Query;
}

enum class StatementId {
    Empresa,             // Q_Empresa: companies the user may choose
    ValidaRomaneio,      // Q_ValidaRomaneio: one packing list of the period
    RelatorioAnalitico,  // Q_RelatorioAnalitico: one row per invoice, 58 columns
    RelatorioSintetico,  // Q_RelatorioSintetico: one row per trip, 18 columns
    CabecalhoRelatorio,  // Q_CabecalhoRelatorio: the header values of a run without rows
};

// The statement's text as lines, exactly as stored.
QStringList statementLines(StatementId id);
// The query component name the dialog gives it ("Q_RelatorioAnalitico").
QString statementName(StatementId id);
// Puts the statement into a query (replacing its SQL; parameter values of
// names that remain are kept, as Query::setSql does).
void loadStatement(alvor::data::Query& query, StatementId id);
