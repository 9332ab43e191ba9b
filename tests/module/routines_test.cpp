// The data module's connect routine and the session routines, on the
// embedded ERP database (and, where the exact statement text matters, on a
// driver that records what it is sent).
#include <gtest/gtest.h>
#include <QFile>
#include <QSettings>
#include <cmath>

#include "erp_fixture.h"
#include "module/U_Datamodule_Library.h"
#include "module/U_VariaveisGlobais.h"
#include "module/host_session.h"
#include "module/module_settings.h"
#include "platform/data/errors.h"
#include "platform/data/query.h"
#include "platform/forms/message_service.h"
#include "platform/oradb/ora_connection.h"

using alvor::data::DateTime;
using alvor::data::Query;
using alvor::data::Variant;
using alvor::data::VarType;

namespace {

// A data module whose own connection opens the fixture's database.
struct ModuleOnErp : ErpFixture {
    std::unique_ptr<TDataModule_Library> dm;
    explicit ModuleOnErp(const QString& defaultCompany = "1", bool withCompanyLine = true) {
        alvor::oradb::registerEmbeddedDriver();
        qputenv("ALVOR_SERVER_NAME", path.toUtf8());
        dm = std::make_unique<TDataModule_Library>(nullptr, folder.path());
        qunsetenv("ALVOR_SERVER_NAME");
        QStringList& params = dm->Database1.params();
        params.removeIf([](const QString& l) { return l.startsWith("DEFAULT COMPANY="); });
        if (withCompanyLine) params << "DEFAULT COMPANY=" + defaultCompany;
    }
};

int rowCount(const QString& sql) {
    Query query("Data_Base");
    query.setSql(sql);
    query.open();
    return query.recordCount();
}

// Records every statement and its parameters; can fail on a chosen one.
struct RecordingLog {
    QStringList statements;
    std::vector<alvor::data::BoundParams> params;
    QString failOn;
};
RecordingLog g_log;

class RecordingConnection : public alvor::data::Connection {
    class NoRows : public alvor::data::Cursor {
        std::vector<alvor::data::ColumnInfo> columns_;

    public:
        const std::vector<alvor::data::ColumnInfo>& columns() const override { return columns_; }
        bool next(std::vector<Variant>&) override { return false; }
    };

public:
    std::unique_ptr<alvor::data::Cursor> execute(const QString& sql, const alvor::data::BoundParams& p) override {
        g_log.statements << sql;
        g_log.params.push_back(p);
        if (!g_log.failOn.isEmpty() && sql.startsWith(g_log.failOn)) throw alvor::data::DataError("ORA-01979: falhou");
        return std::make_unique<NoRows>();
    }
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    QString driverName() const override { return "RECORDING"; }
    bool open_ = true;
};

}  // namespace

TEST(ConnectRoutine, SendsTheThreeStatementsInOrderAndStopsAtAFailure) {
    alvor::data::DriverRegistry::registerDriver(
        "RECORDING", [](const QStringList&) { return std::make_unique<RecordingConnection>(); });
    {
        g_log = {};
        TDataModule_Library dm;
        dm.Database1.setDriverName("RECORDING");
        dm.Database1.params() = {"DEFAULT COMPANY=7"};
        LimpaClausulaIn(1);
        ASSERT_EQ(g_log.statements.size(), 4);
        EXPECT_EQ(g_log.statements[0], "SET ROLE ALVOR_USER IDENTIFIED BY QZ7RW03PLM5KV8DN2TY6BH4XC9GJE");
        EXPECT_EQ(g_log.statements[1], "BEGIN ALVOR.SET_NLS_PARAMETERS; END;");
        EXPECT_EQ(g_log.statements[2], "BEGIN ALVOR.PKG_ALVOR.SET_EMPRESA(:empresa); END;");
        const Variant company = g_log.params[2].at("EMPRESA").value;
        EXPECT_EQ(company.type(), VarType::Double);
        EXPECT_EQ(company.toDouble(), 7.0);
        EXPECT_EQ(g_log.statements[3], "DELETE ALVOR.CLAUSULA_IN WHERE CHAVE = :Chave");
    }
    {
        g_log = {};
        g_log.failOn = "SET ROLE";
        TDataModule_Library dm;
        dm.Database1.setDriverName("RECORDING");
        dm.Database1.params() = {"ROLE PASSWORD=senha com espaço"};
        EXPECT_THROW(LimpaClausulaIn(1), alvor::data::DataError);
        EXPECT_EQ(g_log.statements, QStringList{"SET ROLE ALVOR_USER IDENTIFIED BY \"senha com espaço\""});
    }
    EXPECT_THROW(TDataModule_Library::setRoleStatement("a\" OR 1=1"), alvor::data::DataError);
}

TEST(ConnectRoutine, DefaultCompanyFallsBackToOne) {
    struct Case {
        QString value;
        bool present;
        int expected;
    };
    const Case cases[] = {{"5", true, 5}, {"3,0", true, 3}, {"", false, 1}, {"abc", true, 1}, {"", true, 1}};
    for (const Case& c : cases) {
        ModuleOnErp erp(c.value, c.present);
        const Variant company = EmpresaAtual();  // opens the connection: the connect routine runs
        EXPECT_EQ(company.type(), VarType::Integer);
        EXPECT_EQ(company.toInt(), c.expected) << c.value.toStdString();
    }
}

TEST(SessionRoutines, CompanyNameAndLogo) {
    EXPECT_EQ(NomeEmpresa(0), "<Todas>");  // no alias registered: must not touch the database
    EXPECT_EQ(NomeEmpresa(-3), "<Todas>");
    EXPECT_EQ(LogotipoEmpresa(), std::nullopt);  // a failing statement gives none, no error

    ModuleOnErp erp;
    EXPECT_EQ(NomeEmpresa(1), QString("FRANGOS E PÃES LTDA"));  // accented letters too
    EXPECT_EQ(NomeEmpresa(3), QString("FRIGORÍFICO SÃO JORGE"));
    EXPECT_EQ(NomeEmpresa(42), "");

    auto logo = LogotipoEmpresa();
    ASSERT_TRUE(logo.has_value());
    EXPECT_EQ(logo->size(), QSize(8, 5));
    erp.dm->SetEmpresa(3);
    EXPECT_EQ(EmpresaAtual().toInt(), 3);
    EXPECT_EQ(LogotipoEmpresa(), std::nullopt);  // broken bitmap
    erp.dm->SetEmpresa(5);
    EXPECT_EQ(LogotipoEmpresa(), std::nullopt);  // null logo
}

TEST(SessionRoutines, ServerClockFollowsTheDatabase) {
    ModuleOnErp erp;
    erp.dm->Database1.params() << "CLOCK OFFSET=3600";
    const double ahead = DataHoraServidor().days - DateTime::now().days;
    EXPECT_NEAR(ahead * 86400.0, 3600.0, 2.0);
}

TEST(SessionRoutines, InClauseKeyTablePicksTheColumnByVariantType) {
    ModuleOnErp erp;
    struct Case {
        const char* what;
        Variant value;
        const char* column;
        QString stored;
    };
    const Case cases[] = {
        {"smallint", Variant::fromSmallInt(-5), "NUMERO", "-5"},
        {"integer", Variant(std::int32_t(4711)), "NUMERO", "4711"},
        {"single", Variant::fromSingle(1.1f), "NUMERO", "1,1"},
        {"double", Variant(2.25), "NUMERO", "2,25"},
        {"currency", Variant::fromCurrency(12.3456), "NUMERO", "12,3456"},
        {"byte", Variant::fromByte(200), "NUMERO", "200"},
        {"date", Variant(DateTime::fromParts(2026, 10, 7)), "DATA", "07/10/2026"},
        {"string", Variant::fromAnsiString("R-17"), "CARACTER", "R-17"},
        {"ustring", Variant(QString("Pães")), "CARACTER", "Pães"},
    };
    for (const Case& c : cases) {
        LimpaClausulaIn(7);
        InsereClausulaIn(7, c.value);
        Query query("Data_Base");
        query.setSql("SELECT NUMERO, DATA, CARACTER FROM ALVOR.CLAUSULA_IN WHERE CHAVE = 7");
        query.open();
        ASSERT_EQ(query.recordCount(), 1) << c.what;
        for (const char* column : {"NUMERO", "DATA", "CARACTER"})
            EXPECT_EQ(query.fieldByName(column).isNull(), QString(column) != c.column) << c.what << column;
        EXPECT_EQ(query.fieldByName(c.column).asString(), c.stored) << c.what;
    }

    LimpaClausulaIn(7);
    InsereClausulaIn(8, Variant(std::int32_t(1)));  // another key survives clearing key 7
    const Variant invalid[] = {Variant(),
                               Variant::null(),
                               Variant::fromOleStr("x"),
                               Variant(true),
                               Variant::fromShortInt(1),
                               Variant::fromWord(1),
                               Variant::fromLongWord(1),
                               Variant(std::int64_t(1)),
                               Variant::fromUInt64(1)};
    for (const Variant& value : invalid) {
        try {
            InsereClausulaIn(7, value);
            ADD_FAILURE() << alvor::data::varTypeName(value.type());
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), "Tipo de dado inválido!");
        }
    }
    EXPECT_EQ(rowCount("SELECT * FROM ALVOR.CLAUSULA_IN WHERE CHAVE = 7"), 0);
    EXPECT_EQ(rowCount("SELECT * FROM ALVOR.CLAUSULA_IN WHERE CHAVE = 8"), 1);
}

TEST(SessionRoutines, SessionParametersAreReadInOrderThenConsumed) {
    ModuleOnErp erp;
    Query insert("Data_Base");
    insert.setSql("INSERT INTO alvor.alvor_session (name, c_value, n_value) VALUES (:n, :v, :o)");
    const std::tuple<QString, QString, int> rows[] = {{"*BDE*LANGUAGE", "2", 2},
                                                      {"*BDE*DEFAULT COMPANY", "5", 1},
                                                      {"*BDE*A*BDE*B", "v=w", 3},
                                                      {"OUTRO*BDE*", "fica", 0},
                                                      {"*bde*minusculo", "fica", 4}};
    for (const auto& [name, value, order] : rows) {
        insert.paramByName("n").setAsString(name);
        insert.paramByName("v").setAsString(value);
        insert.paramByName("o").setAsInteger(order);
        insert.execSql();
    }
    EXPECT_EQ(LeParametrosSessao(), "DEFAULT COMPANY=5\r\nLANGUAGE=2\r\nAB=v=w\r\n");
    EXPECT_EQ(rowCount("select * from alvor.alvor_session where name like '*BDE*%'"), 0);
    EXPECT_EQ(rowCount("select * from alvor.alvor_session"), 2);
    EXPECT_EQ(LeParametrosSessao(), "");
}

TEST(ModuleClock, ThreeHoursIsTheLastDifferenceThatPasses) {
    const DateTime local = DateTime::fromParts(2026, 10, 7, 12, 0, 0);
    const double second = 1.0 / 86400.0;
    struct Case {
        double serverMinusLocal;
        bool agree;
    };
    const Case cases[] = {{0, true}, {0.125, true}, {-0.125, true}, {0.125 + second, false}, {-0.125 - second, false},
                          {3, false}};
    for (const Case& c : cases)
        EXPECT_EQ(ClocksAgree(DateTime(local.days + c.serverMinusLocal), local), c.agree) << c.serverMinusLocal;
}

TEST(ModuleParams, LanguageParameterFallsBackToOne) {
    EXPECT_EQ(LanguageOf({"LANGUAGE=2"}), 2);
    EXPECT_EQ(LanguageOf({"language= 3 "}), 3);
    EXPECT_EQ(LanguageOf({"LANGUAGE=dois"}), 1);
    EXPECT_EQ(LanguageOf({"DEFAULT COMPANY=5"}), 1);
    EXPECT_EQ(LanguageOf({"LANGUAGE=7"}), 7);  // the dispatcher keeps its language for this one
}

TEST(ModuleSettings, EnvironmentOverridesTheFileWhichOverridesDefaults) {
    QTemporaryDir folder;
    const QString file = folder.filePath("alvor.ini");
    {
        QSettings ini(file, QSettings::IniFormat);
        ini.setValue("Database/ServerName", "ERPPROD");
        ini.setValue("Database/RolePassword", "DOARQUIVO");
    }
    qputenv("ALVOR_SETTINGS", file.toUtf8());
    EXPECT_EQ(TModuleSettings::load().rolePassword, "DOARQUIVO");
    qputenv("ALVOR_ROLE_PASSWORD", "DOAMBIENTE");
    const TModuleSettings settings = TModuleSettings::load();
    EXPECT_EQ(settings.rolePassword, "DOAMBIENTE");
    EXPECT_EQ(settings.serverName, "ERPPROD");
    EXPECT_TRUE(TDataModule_Library::storedParams().contains("ROLE PASSWORD=DOAMBIENTE"));
    qunsetenv("ALVOR_ROLE_PASSWORD");
    qunsetenv("ALVOR_SETTINGS");
    // Without either, the copy of config/alvor.ini beside the program holds the
    // value the ERP installs with.
    EXPECT_EQ(TModuleSettings::load().rolePassword, "QZ7RW03PLM5KV8DN2TY6BH4XC9GJE");
}

TEST(DataModuleCreation, TranslationFileBesideTheHost) {
    alvor::forms::ScriptedMessages messages;
    QTemporaryDir folder;
    {
        TDataModule_Library dm(nullptr, folder.path());  // no file: built-in texts, no error
        EXPECT_FALSE(dm.cxLocalizer.active());
    }
    auto write = [&](const QByteArray& text) {
        QFile file(folder.filePath("traducaodevexpress.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    write("[Languages]\n0=Português\n[Português]\nDateEditToday=Hoje\n");
    {
        TDataModule_Library dm(nullptr, folder.path());
        EXPECT_TRUE(dm.cxLocalizer.active());
        EXPECT_EQ(dm.cxLocalizer.languageIndex(), 0);  // index 1 clamped to the only language
        EXPECT_EQ(alvor::forms::ToolkitLocalizer::translate("DateEditToday", "Today"), "Hoje");
    }
    write("[Languages]\n0=Português\nlinha quebrada\n");
    {
        TDataModule_Library dm(nullptr, folder.path());  // created anyway
        EXPECT_FALSE(dm.cxLocalizer.active());
        ASSERT_EQ(messages.service().recorded().size(), 1u);
        EXPECT_TRUE(messages.service().recorded()[0].text.contains("linha 3"));
        EXPECT_EQ(messages.service().recorded()[0].icon, alvor::forms::MessageIcon::Error);
    }
    EXPECT_EQ(messages.service().recorded().size(), 1u);
}
