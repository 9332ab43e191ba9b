// Edits of the marker-delimited regions of a list window's statement.
#include "clausulas_sql.h"

#include "platform/data/query.h"

namespace clausulas_sql {

QString identificadorSql(const QString& nome) {
    QString dobrado = nome;
    // For example, ab"c becomes "ab""c".
    dobrado.replace('"', "\"\"");
    return '"' + dobrado + '"';
}

int linhaDoMarcador(const QStringList& linhas, const QString& marcador) {
    // The search runs from the end, so the last occurrence of the marker is the one found.
    for (int i = static_cast<int>(linhas.size()) - 1; i >= 0; --i)
        if (linhas.at(i).contains(marcador)) return i;
    return 0;
}

void ordenaPor(alvor::data::Query& query, const QString& campo) {
    const int o = linhaDoMarcador(query.sql(), kMarcadorOrderBy);
    if (o != 0) {
        while (query.sql().size() > o) query.deleteLine(o);
    } else {
        // When no ORDER BY marker is found, the WHERE marker is appended first, so both regions
        // exist.
        query.addLine(kMarcadorWhere);
    }
    query.addLine(kMarcadorOrderBy);
    query.addLine("ORDER BY " + identificadorSql(campo));
}

}  // namespace clausulas_sql
