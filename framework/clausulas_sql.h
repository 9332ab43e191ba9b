// The editable regions of a list window's statement. The comment lines
// "/* Clausula WHERE */" and "/* Clausula ORDER BY */" have no effect on the
// statement; the line after each holds the current filter or order.
#pragma once

#include <QString>
#include <QStringList>

namespace alvor::data {
class Query;
}

namespace clausulas_sql {

inline const QString kMarcadorWhere = QStringLiteral("/* Clausula WHERE */");
inline const QString kMarcadorOrderBy = QStringLiteral("/* Clausula ORDER BY */");

// A name as a double-quoted SQL identifier, each inner double quote doubled,
// so that no column name can change what the statement does.
QString identificadorSql(const QString& nome);

// Index of the last line that contains `marcador`; 0 when there is none.
int linhaDoMarcador(const QStringList& linhas, const QString& marcador);

// Orders the statement by `campo`, ascending: the lines from the ORDER BY
// marker to the end are replaced by the marker and "ORDER BY <campo>"; a
// statement without the marker first gets the WHERE marker. Changing the
// lines closes the query.
void ordenaPor(alvor::data::Query& query, const QString& campo);

}  // namespace clausulas_sql
