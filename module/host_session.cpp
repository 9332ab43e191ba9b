#include "host_session.h"

#include "U_Datamodule_Library.h"
#include "U_VariaveisGlobais.h"

void AdoptHostConnection(alvor::data::ConnectionHandle handle) {
    alvor::data::Database& database = DataModule_Library->Database1;
    database.closeDataSets();
    database.close();
    database.adoptHandle(handle);
    const QString lines = LeParametrosSessao();
    database.detachHandle();
    database.params() = lines.split("\r\n", Qt::SkipEmptyParts);
    database.adoptHandle(handle);
    // A number outside 1..3 leaves the language as it was (see LanguageDispatcher).
    DataModule_Library->siLangDispatcher_Main->setActiveLanguage(LanguageOf(database.params()));
}

bool ClocksAgree(alvor::data::DateTime server, alvor::data::DateTime local) {
    constexpr double kThreeHours = 0.125;
    return !(server.days - kThreeHours > local.days) && !(server.days + kThreeHours < local.days);
}

int LanguageOf(const QStringList& params) {
    bool ok = false;
    const int language = alvor::data::paramValue(params, "LANGUAGE").trimmed().toInt(&ok);
    return ok ? language : 1;
}
