// Native implementations of the ERP packages (see packages.h for what each
// routine does). Each runs inside a statement of its own connection, reads
// the connection's SessionState and keeps its lookups prepared.
#include "packages.h"

#include <sqlite3.h>
#include <QRegularExpression>
#include <cmath>

#include "nls_values.h"
#include "session_state.h"
#include "sql/catalog.h"
#include "sql/ora_error.h"
#include "sql/translator.h"

namespace alvor::oradb {

namespace {

struct RoutineDef {
    const char* schema;
    const char* package;
    const char* name;
    bool isProcedure;
    int args;
    SqlType returns;
    const char* sqliteName;
    void (*function)(sqlite3_context*, int, sqlite3_value**);
};

}  // namespace

struct PackageRuntime::State {
    sqlite3* db = nullptr;
    SessionState* session = nullptr;
    sqlite3_stmt* permission = nullptr;
    sqlite3_stmt* openAmount = nullptr;
    sqlite3_stmt* errorMessage = nullptr;

    // Prepares a lookup once per connection; the ERP tables exist in every
    // database this layer opens.
    sqlite3_stmt* prepared(sqlite3_stmt*& slot, const char* sql) {
        if (!slot && sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &slot, nullptr) != SQLITE_OK) {
            sqlite3_finalize(slot);
            slot = nullptr;
        }
        if (slot) sqlite3_reset(slot);
        return slot;
    }

    bool execute(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
};

namespace {

using State = PackageRuntime::State;

State& stateOf(sqlite3_context* ctx) { return *static_cast<State*>(sqlite3_user_data(ctx)); }

QString textOf(sqlite3_value* value) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value)), sqlite3_value_bytes(value));
}

// A NUMBER argument: a number, or text read under the session's NLS settings.
std::optional<double> numberArg(State& state, sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return sqlite3_value_double(value);
    case SQLITE_TEXT: return parseNlsNumber(textOf(value), state.session->runtime.nls);
    default: return std::nullopt;
    }
}

// A DATE argument: serial days, or text in the session's date format.
std::optional<double> dateArg(State& state, sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return sqlite3_value_double(value);
    case SQLITE_TEXT: return parseNlsDate(textOf(value), state.session->runtime.nls);
    default: return std::nullopt;
    }
}

void resultNumber(sqlite3_context* ctx, double value) {
    if (std::floor(value) == value && std::fabs(value) < 9.0e15)
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(value));
    else sqlite3_result_double(ctx, value);
}

void resultDatabaseError(sqlite3_context* ctx, State& state) {
    sqlite3_result_error(ctx, sqlite3_errmsg(state.db), -1);
}

void resultOraError(sqlite3_context* ctx, Ora code) {
    sqlite3_result_error(ctx, oraMessage(code).toUtf8().constData(), -1);
}

void setNlsParameters(sqlite3_context* ctx, int, sqlite3_value**) {
    stateOf(ctx).session->runtime.nls = NlsSettings{};  // the ERP's Brazilian settings
    sqlite3_result_null(ctx);
}

void setEmpresa(sqlite3_context* ctx, int, sqlite3_value** argv) {
    State& state = stateOf(ctx);
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        state.session->currentCompany.reset();
    } else if (auto company = numberArg(state, argv[0])) {
        state.session->currentCompany = *company;
    } else {
        return resultOraError(ctx, Ora::InvalidNumber);
    }
    sqlite3_result_null(ctx);
}

void getEmpresa(sqlite3_context* ctx, int, sqlite3_value**) {
    const auto& company = stateOf(ctx).session->currentCompany;
    if (company) resultNumber(ctx, *company);
    else sqlite3_result_null(ctx);
}

void permissaoEmpresa(sqlite3_context* ctx, int, sqlite3_value** argv) {
    State& state = stateOf(ctx);
    const auto company = numberArg(state, argv[0]);
    if (!company) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    sqlite3_stmt* stmt = state.prepared(
        state.permission, "SELECT 1 FROM \"ALVOR.USUARIO_EMPRESA\" WHERE USUARIO = ?1 AND CODIGO_EMPRESA = ?2");
    if (!stmt) return resultDatabaseError(ctx, state);
    sqlite3_bind_text(stmt, 1, state.session->runtime.user.toUpper().toUtf8().constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(stmt, 2, *company);
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return resultDatabaseError(ctx, state);
    sqlite3_result_int(ctx, rc == SQLITE_ROW ? 1 : 0);
}

void valorAberto(sqlite3_context* ctx, int, sqlite3_value** argv) {
    State& state = stateOf(ctx);
    const auto title = numberArg(state, argv[0]);
    const auto date = dateArg(state, argv[1]);
    if (!title || !date) {
        if (sqlite3_value_type(argv[1]) == SQLITE_TEXT && !date) resultOraError(ctx, Ora::NonNumericCharacter);
        else sqlite3_result_null(ctx);
        return;
    }
    sqlite3_stmt* stmt =
        state.prepared(state.openAmount,
                       "SELECT T.VALOR - COALESCE((SELECT SUM(B.VALOR_BAIXA) FROM \"ALVOR_FIN.BAIXA_TITULO_RECEBER\" B"
                       "  WHERE B.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER AND B.DATA_BAIXA <= ?2), 0)"
                       " FROM \"ALVOR_FIN.TITULO_RECEBER\" T WHERE T.SEQUENCIAL_TITULO_RECEBER = ?1");
    if (!stmt) return resultDatabaseError(ctx, state);
    sqlite3_bind_double(stmt, 1, *title);
    sqlite3_bind_double(stmt, 2, *date);
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL) {
        // Money: keep six decimals so sums of cents never show binary noise.
        const double open = std::round(sqlite3_column_double(stmt, 0) * 1e6) / 1e6;
        resultNumber(ctx, open == 0.0 ? 0.0 : open);
    } else if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
        sqlite3_result_null(ctx);
    } else {
        resultDatabaseError(ctx, state);
    }
    sqlite3_reset(stmt);
}

// The message without the stack lines Oracle appends ("ORA-06512: at ...").
QString withoutCallStack(const QString& text) {
    static const QRegularExpression stackLine("\\n?ORA-06512:[^\\n]*");
    return QString(text).remove(stackLine).trimmed();
}

void mensagemErro(sqlite3_context* ctx, int, sqlite3_value** argv) {
    State& state = stateOf(ctx);
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    const QString text = textOf(argv[0]);
    const auto match = findOraCode(text);
    if (!match) {
        sqlite3_result_text(ctx, text.toUtf8().constData(), -1, SQLITE_TRANSIENT);
        return;
    }
    sqlite3_stmt* stmt =
        state.prepared(state.errorMessage, "SELECT MENSAGEM FROM \"ALVOR.MENSAGEM_ERRO\" WHERE CODIGO_ERRO = ?1");
    if (!stmt) return resultDatabaseError(ctx, state);
    sqlite3_bind_int(stmt, 1, match->code);
    QString readable;
    if (sqlite3_step(stmt) == SQLITE_ROW)
        readable = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    else readable = withoutCallStack(QString(text).remove(match->start, match->length));
    sqlite3_reset(stmt);
    sqlite3_result_text(ctx, readable.toUtf8().constData(), -1, SQLITE_TRANSIENT);
}

void gravaInconsistencia(sqlite3_context* ctx, int, sqlite3_value**) {
    State& state = stateOf(ctx);
    if (!state.execute("INSERT INTO \"ALVOR_FIS.INCONSISTENCIA_CONTABILIZACAO\""
                       " (CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO)"
                       " SELECT CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO"
                       " FROM \"ALVOR_FIS.CONTABILIZACAO_PENDENTE\" ORDER BY ID_CONTABILIZACAO_PENDENTE"))
        return resultDatabaseError(ctx, state);
    sqlite3_result_null(ctx);
}

void zeraInconsistencia(sqlite3_context* ctx, int, sqlite3_value**) {
    State& state = stateOf(ctx);
    if (!state.execute("DELETE FROM \"ALVOR_FIS.CONTABILIZACAO_PENDENTE\"")) return resultDatabaseError(ctx, state);
    sqlite3_result_null(ctx);
}

const std::vector<RoutineDef>& routineDefs() {
    static const std::vector<RoutineDef> defs = {
        {"ALVOR", "", "SET_NLS_PARAMETERS", true, 0, SqlType::Unknown, "alvor_set_nls_parameters", setNlsParameters},
        {"ALVOR", "PKG_ALVOR", "SET_EMPRESA", true, 1, SqlType::Unknown, "alvor_pkg_alvor_set_empresa", setEmpresa},
        {"ALVOR", "PKG_ALVOR", "GET_EMPRESA", false, 0, SqlType::Number, "alvor_pkg_alvor_get_empresa", getEmpresa},
        {"ALVOR", "", "PERMISSAO_EMPRESA", false, 1, SqlType::Number, "alvor_permissao_empresa", permissaoEmpresa},
        {"ALVOR_FIN", "PKG_TITULO_RECEBER", "VALOR_ABERTO", false, 2, SqlType::Number,
         "alvor_fin_pkg_titulo_receber_valor_aberto", valorAberto},
        {"ALVOR", "PKG_ERRO", "MENSAGEM_ERRO", false, 1, SqlType::Varchar, "alvor_pkg_erro_mensagem_erro",
         mensagemErro},
        {"ALVOR_FIS", "PKG_INCONSISTENCIA_CONTABIL", "GRAVA_INCONSISTENCIA", true, 0, SqlType::Unknown,
         "alvor_fis_pkg_inconsistencia_contabil_grava_inconsistencia", gravaInconsistencia},
        {"ALVOR_FIS", "PKG_INCONSISTENCIA_CONTABIL", "ZERA_INCONSISTENCIA", true, 0, SqlType::Unknown,
         "alvor_fis_pkg_inconsistencia_contabil_zera_inconsistencia", zeraInconsistencia},
    };
    return defs;
}

}  // namespace

void addPackageRoutines(Catalog& catalog) {
    for (const RoutineDef& def : routineDefs()) {
        CatalogRoutine routine;
        routine.schema = def.schema;
        routine.package = def.package;
        routine.name = def.name;
        routine.isProcedure = def.isProcedure;
        routine.minArgs = routine.maxArgs = def.args;
        routine.returnType = def.returns;
        routine.sqliteName = def.sqliteName;
        catalog.addRoutine(std::move(routine));
    }
}

PackageRuntime::PackageRuntime(sqlite3* db, SessionState* session) : state_(std::make_unique<State>()) {
    state_->db = db;
    state_->session = session;
    for (const RoutineDef& def : routineDefs())
        createSqliteFunction(db, def.sqliteName, def.args, SQLITE_UTF8, state_.get(), def.function);
}

PackageRuntime::~PackageRuntime() {
    sqlite3_finalize(state_->permission);
    sqlite3_finalize(state_->openAmount);
    sqlite3_finalize(state_->errorMessage);
}

}  // namespace alvor::oradb
