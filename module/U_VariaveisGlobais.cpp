// Session routines: each runs its statements on a query of its own, bound to
// the alias "Data_Base", that is freed before the routine returns (the query
// is a local object, so also when a statement fails).
#include "U_VariaveisGlobais.h"

#include <charconv>
#include <cstdlib>
#include <stdexcept>

#include "platform/data/format_settings.h"
#include "platform/data/query.h"

using alvor::data::DateTime;
using alvor::data::Query;
using alvor::data::Variant;
using alvor::data::VarType;

namespace {

// A single-precision value written with the digits it was given, not with
// the noise of its binary widening (1.1f prints "1,1").
double shortestOfSingle(float value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer - 1, value);
    *result.ptr = '\0';
    return std::strtod(buffer, nullptr);
}

// Which column of the key table takes a value of this type, or empty when
// the type cannot go into the table.
QString clauseColumnLine(VarType type) {
    switch (type) {
    case VarType::SmallInt:
    case VarType::Integer:
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
    case VarType::Byte: return "NUMERO ) ";
    case VarType::Date: return "DATA )";
    case VarType::String:
    case VarType::UString: return "CARACTER ) ";
    default: return {};
    }
}

// The value as the text the database converts back under the session's NLS
// settings: decimal separator and "dd/mm/yyyy" of the process format.
QString clauseValueText(const Variant& value) {
    switch (value.type()) {
    case VarType::SmallInt:
    case VarType::Integer:
    case VarType::Byte: return QString::number(value.toInt64());
    case VarType::Single: return alvor::data::floatToStr(shortestOfSingle(static_cast<float>(value.toDouble())));
    case VarType::Double:
    case VarType::Currency: return alvor::data::floatToStr(value.toDouble());
    case VarType::Date: return alvor::data::dateTimeToStr(value.toDateTime());  // date alone when no time of day
    default: return value.toString();
    }
}

}  // namespace

DateTime DataHoraServidor() {
    Query query("Data_Base");
    query.setSql("SELECT SYSDATE \"Data\" FROM DUAL");
    query.open();
    return query.fieldByName("Data").asDateTime();
}

Variant EmpresaAtual() {
    Query query("Data_Base");
    query.setSql("select ALVOR.PKG_ALVOR.Get_Empresa EMPRESA from dual");
    query.open();
    return Variant(static_cast<std::int32_t>(query.fieldByName("EMPRESA").asInteger()));
}

QString NomeEmpresa(double codigoEmpresa) {
    if (codigoEmpresa <= 0) return "<Todas>";
    Query query("Data_Base");
    query.setSql("select RAZAO_SOCIAL NOME from ALVOR_FIS.EMPRESA WHERE Codigo_Empresa=:empresa");
    query.paramByName("empresa").setAsFloat(codigoEmpresa);
    query.open();
    if (query.isEmpty()) return {};
    // Every letter, accented ones included, as the database's UPPER gives
    // them: "Frangos e Pães" prints "FRANGOS E PÃES".
    return query.fieldByName("NOME").asString().toUpper();
}

std::optional<QImage> LogotipoEmpresa() {
    // The logo is decoration: a missing, null or unreadable one, or a failing
    // statement, leaves the report without a picture rather than failing it.
    try {
        Query query("Data_Base");
        query.setSql(QStringList{"SELECT LOGOTIPO FROM ALVOR_FIS.EMPRESA",
                                 " WHERE CODIGO_EMPRESA = ALVOR.PKG_ALVOR.GET_EMPRESA"});
        query.open();
        if (query.isEmpty() || query.fieldByName("LOGOTIPO").isNull()) return std::nullopt;
        QImage logo;
        if (!logo.loadFromData(query.fieldByName("LOGOTIPO").asBytes()) || logo.isNull()) return std::nullopt;
        return logo;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void LimpaClausulaIn(int chave) {
    Query query("Data_Base");
    query.setSql("DELETE ALVOR.CLAUSULA_IN WHERE CHAVE = :Chave");
    query.paramByName("Chave").setAsInteger(chave);
    query.execSql();
}

void InsereClausulaIn(int chave, const Variant& valor) {
    const QString column = clauseColumnLine(valor.type());
    if (column.isEmpty()) throw std::invalid_argument("Tipo de dado inválido!");
    Query query("Data_Base");
    query.setSql(QStringList{"INSERT INTO ALVOR.CLAUSULA_IN ( CHAVE , ", column, "VALUES ( :CHAVE , :DADOS )"});
    query.paramByName("CHAVE").setAsInteger(chave);
    query.paramByName("DADOS").setAsString(clauseValueText(valor));
    query.execSql();
}

QString LeParametrosSessao() {
    Query query("data_base");
    query.setSql("select * from alvor.alvor_session where name like '*BDE*%' order by n_value");
    query.open();
    QString lines;
    for (query.first(); !query.eof(); query.next()) {
        QString name = query.fieldByName("name").asString();
        name.remove("*BDE*", Qt::CaseSensitive);
        lines += name + "=" + query.fieldByName("c_value").asString() + "\r\n";
    }
    query.close();
    // Only now that every row was read: the parameters are consumed.
    query.setSql("delete alvor.alvor_session where name like '*BDE*%'");
    query.execSql();
    return lines;
}
