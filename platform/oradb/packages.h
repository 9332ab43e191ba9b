// The ERP database's packages, implemented natively as SQLite functions of
// each connection. A procedure is a function that returns NULL; the
// translator turns "BEGIN ALVOR.PKG_ALVOR.SET_EMPRESA(:e); END;" into a SELECT
// of the function named by the catalogue routine's sqliteName.
//
//   ALVOR.SET_NLS_PARAMETERS            procedure: the session's NLS settings
//                                       become the ERP's Brazilian ones
//                                       (DD/MM/YYYY, decimal ',' group '.');
//                                       a new session starts with them too.
//   ALVOR.PKG_ALVOR.SET_EMPRESA(c)      procedure: c becomes the session's
//                                       current company (per connection).
//   ALVOR.PKG_ALVOR.GET_EMPRESA         function: the current company, NULL
//                                       before any SET_EMPRESA.
//   ALVOR.PERMISSAO_EMPRESA(c)          function: 1 when ALVOR.USUARIO_EMPRESA
//                                       grants the session user company c,
//                                       else 0 (denied by default).
//   ALVOR_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(t, d)
//                                       function: the title's VALOR less its
//                                       payments (ALVOR_FIN.BAIXA_TITULO_RECEBER)
//                                       dated up to and including d; NULL for
//                                       an unknown title.
//   ALVOR.PKG_ERRO.MENSAGEM_ERRO(text)  function: the readable Portuguese
//                                       text of the first ORA- code in text
//                                       (ALVOR.MENSAGEM_ERRO); for a code it
//                                       does not know, the text without its
//                                       "ORA-nnnnn: " prefix and without the
//                                       "ORA-06512: at ..." call-stack lines.
//   ALVOR_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA
//                                       procedure: copies the session's
//                                       pending posting failures
//                                       (ALVOR_FIS.CONTABILIZACAO_PENDENTE) into
//                                       ALVOR_FIS.INCONSISTENCIA_CONTABILIZACAO.
//   ALVOR_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA
//                                       procedure: forgets the session's
//                                       pending failures (they have been
//                                       reported).
//   Both tables are private to the connection, as package state and a
//   session's temporary rows are on Oracle: a session sees, lists and resets
//   only its own, and its rows end with it.
#pragma once

#include <memory>

struct sqlite3;

namespace alvor::oradb {

class Catalog;
struct SessionState;

// Adds the routines above to a catalogue, each with its SQLite function name.
void addPackageRoutines(Catalog& catalog);

// The package functions of one connection. Registers them on construction;
// must be destroyed before the connection is closed (it finalizes the
// statements it keeps prepared).
class PackageRuntime {
public:
    PackageRuntime(sqlite3* db, SessionState* session);
    ~PackageRuntime();
    PackageRuntime(const PackageRuntime&) = delete;
    PackageRuntime& operator=(const PackageRuntime&) = delete;

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace alvor::oradb
