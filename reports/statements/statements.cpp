// Reads the trip-closing statement texts from the library's resources.
#include "statements.h"

#include <QFile>
#include <stdexcept>

#include "platform/data/query.h"

static void ensureResources() {
    // The resources live in a static library; referencing their initialiser
    // keeps the linker from dropping them from programs that link it.
    static const bool initialised = [] {
        Q_INIT_RESOURCE(statements);
        return true;
    }();
    (void)initialised;
}

QString statementName(StatementId id) {
    switch (id) {
    case StatementId::Empresa: return QStringLiteral("Q_Empresa");
    case StatementId::ValidaRomaneio: return QStringLiteral("Q_ValidaRomaneio");
    case StatementId::RelatorioAnalitico: return QStringLiteral("Q_RelatorioAnalitico");
    case StatementId::RelatorioSintetico: return QStringLiteral("Q_RelatorioSintetico");
    case StatementId::CabecalhoRelatorio: return QStringLiteral("Q_CabecalhoRelatorio");
    }
    throw std::invalid_argument("unknown trip-closing statement");
}

QStringList statementLines(StatementId id) {
    ensureResources();
    QFile file(":/statements/" + statementName(id) + ".sql");
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(("statement text missing from the library: " + file.fileName()).toStdString());
    QString text = QString::fromUtf8(file.readAll());
    if (text.endsWith('\n')) text.chop(1);
    return text.split('\n');
}

void loadStatement(alvor::data::Query& query, StatementId id) { query.setSql(statementLines(id)); }
