// Shared part of the fuzz target and the replay runner (see fuzz_support.h).
#include "fuzz_support.h"

#include "platform/oradb/sql/format_models.h"
#include "platform/oradb/sql/ora_error.h"
#include "platform/oradb/sql/translator.h"

#include <limits>

using namespace alvor::oradb;

namespace {

Catalog makeCatalog() {
    Catalog c;
    c.addTable({"ALVOR_VEN",
                "ROMANEIO",
                {{"SEQUENCIAL_ROMANEIO", SqlType::Number},
                 {"DATA", SqlType::Date},
                 {"OBSERVACOES", SqlType::Varchar},
                 {"CODIGO_EMPRESA", SqlType::Number}},
                "ALVOR_VEN.ROMANEIO",
                false});
    c.addTable({"ALVOR_MAT",
                "NOTA_SAIDA",
                {{"SEQUENCIAL_NOTA_SAIDA", SqlType::Number},
                 {"SEQUENCIAL_ROMANEIO", SqlType::Number},
                 {"VALOR_TOTAL", SqlType::Number}},
                "ALVOR_MAT.NOTA_SAIDA",
                false});
    c.addTable({"ALVOR",
                "CLAUSULA_IN",
                {{"CHAVE", SqlType::Number},
                 {"NUMERO", SqlType::Number},
                 {"DATA", SqlType::Date},
                 {"CARACTER", SqlType::Varchar}},
                "ALVOR.CLAUSULA_IN",
                true});
    c.addRoutine({"ALVOR", "PKG_ALVOR", "GET_EMPRESA", false, 0, 0, SqlType::Number, "get_empresa"});
    c.addRoutine({"ALVOR", "PKG_ALVOR", "SET_EMPRESA", true, 1, 1, SqlType::Unknown, "set_empresa"});
    return c;
}

}  // namespace

bool translateOnce(const QString& text) {
    static const Catalog catalog = makeCatalog();
    Translator translator(catalog);  // a fresh cache each time: every input is compiled
    ParamTypes types{{"D", SqlType::Date}, {"N", SqlType::Number}, {"T", SqlType::Varchar}};
    try {
        translator.translate(text, NlsSettings(), types);
        return true;
    } catch (const OraError&) {
        return false;
    }
}

void convertOnce(const QString& text) {
    const int bar = text.indexOf('|');
    const QString value = bar < 0 ? text : text.left(bar);
    const QString model = bar < 0 ? QString() : text.mid(bar + 1);
    const NlsSettings nls;
    auto attempt = [](auto&& conversion) {
        try {
            conversion();
        } catch (const OraError&) {
        }
    };
    attempt([&] { sql::textToNumber(value, model, nls); });
    attempt([&] { sql::textToDate(value, model, nls); });
    attempt([&] { sql::numberToText(-1234.5678, model, nls); });
    attempt([&] { sql::numberToText(1e300, model, nls); });
    // dates inside Oracle's calendar, on both sides of 1899-12-30, and beyond it
    for (const double serial :
         {45322.75, -1.25, 2958465.99999, 2958466.0, 1e15, -1e15, 1e300, std::numeric_limits<double>::infinity()}) {
        attempt([&] { sql::dateToText(serial, model, nls); });
        attempt([&] { sql::truncDate(serial, model); });
        attempt([&] { sql::roundDate(serial, model); });
    }
}
