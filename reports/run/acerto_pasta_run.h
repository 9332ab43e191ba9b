// One run of the trip-closing statement, without any window: checks the
// period, fills key 1 of the IN-clause key table from the packing lists the
// user typed (each validated against the period), chooses the synthetic or
// the analytic statement, sets its parameters and opens it. The dialog and
// the `alvor statement` command share it; each shows a refusal its own way
// (message box and focus, or a line on stderr).
#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>

#include "platform/data/datetime.h"
#include "platform/data/variant.h"

namespace alvor::data {
class Query;
}

// What the user chose on the dialog.
struct AcertoPastaEscolha {
    alvor::data::Variant codigoEmpresa = alvor::data::Variant::null();  // a number, or Null (0/Null: every company)
    alvor::data::DateTime dataInicial;                                  // whole days; 0 or less counts as empty
    alvor::data::DateTime dataFinal;
    QString tipoEmissao = QStringLiteral("E");  // period applies to "E" emission or "F" closing date
    int modoImpressao = 0;                      // 0 synthetic, 1 analytic
    QStringList romaneios;                      // the packing-list memo's lines as typed
};

// The dialog's controls a refusal sends the focus to.
enum class AcertoPastaControle { edtDataInicial, edtDataFinal, edtRomaneio };
enum class AcertoPastaIcone { Informacao, Erro };

// The run stopped before opening the statement because of what the user
// entered. The caller shows `mensagem` with `icone`, focuses `foco` and ends
// the action silently; nothing has been printed.
class AcertoPastaRecusa : public std::runtime_error {
public:
    AcertoPastaRecusa(QString mensagem, AcertoPastaIcone icone, AcertoPastaControle foco);
    const QString& mensagem() const { return mensagem_; }
    AcertoPastaIcone icone() const { return icone_; }
    AcertoPastaControle foco() const { return foco_; }

private:
    QString mensagem_;
    AcertoPastaIcone icone_;
    AcertoPastaControle foco_;
};

// The caller's queries, each already holding its statement (loadStatement).
// `cabecalho` (Q_CabecalhoRelatorio), when given, is opened for a run
// without rows so that the layout's header can still name what was asked for.
struct AcertoPastaQueries {
    alvor::data::Query& validaRomaneio;
    alvor::data::Query& relatorioAnalitico;
    alvor::data::Query& relatorioSintetico;
    alvor::data::Query* cabecalho = nullptr;
};

// The chosen statement, open. `analitico` tells which layout prints it.
struct AcertoPastaResultado {
    alvor::data::Query& relatorio;
    bool analitico = false;
    int todosRomaneios = 1;                   // 1: every packing list of the period; 0: the listed ones
    alvor::data::Query* cabecalho = nullptr;  // open when the statement has no rows
};

// Runs the statement for `escolha`. Throws AcertoPastaRecusa for an empty or
// reversed period and for a packing list that is no trip of the period; a
// database failure propagates as the database's exception.
AcertoPastaResultado ExecutaAcertoPasta(const AcertoPastaEscolha& escolha, const AcertoPastaQueries& consultas);
