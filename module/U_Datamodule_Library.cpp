// The shared data module: connection, connect routine, company switch and
// the loading of the toolkit's translation file.
#include "U_Datamodule_Library.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "module_settings.h"
#include "platform/data/errors.h"
#include "platform/data/format_settings.h"
#include "platform/data/query.h"
#include "platform/data/site_settings.h"
#include "platform/forms/application.h"

using alvor::data::DataError;
using alvor::data::Query;

TDataModule_Library* DataModule_Library = nullptr;

namespace {
constexpr const char* kSetEmpresa = "BEGIN ALVOR.PKG_ALVOR.SET_EMPRESA(:empresa); END;";
constexpr const char* kTranslationFile = "traducaodevexpress.ini";
}  // namespace

TDataModule_Library::TDataModule_Library(QObject* owner, const QString& hostFolder) :
    QObject(owner), hostFolder_(hostFolder) {
    setObjectName("DataModule_Library");
    siLangDispatcher_Main = new alvor::forms::LanguageDispatcher(this);
    siLangDispatcher_Main->setObjectName("siLangDispatcher_Main");
    siLangDispatcher_Main->setDrivesMessageBoxes(true);

    Database1.setAliasName("Data_Base");
    Database1.setDriverName("ORACLE");
    Database1.loginPrompt = false;
    Database1.params() = storedParams();
    Database1.afterConnect = [this](alvor::data::Database& sender) { Database1AfterConnect(sender); };

    // A failing creation handler does not stop the creation: the error goes
    // to the application's exception handling and the toolkit keeps its texts.
    alvor::forms::Application::instance().runHandler([this] { DataModuleCreate(this); });
}

TDataModule_Library::~TDataModule_Library() {
    if (DataModule_Library == this) DataModule_Library = nullptr;
}

QStringList TDataModule_Library::storedParams() {
    const TModuleSettings settings = TModuleSettings::load();
    return {
        "SERVER NAME=" + settings.serverName,
        "NET PROTOCOL=TNS",
        "OPEN MODE=READ/WRITE",
        "SCHEMA CACHE SIZE=8",
        "LANGDRIVER=BLLT1PT0",
        "SQLQRYMODE=SERVER",
        "SQLPASSTHRU MODE=SHARED AUTOCOMMIT",
        "SCHEMA CACHE TIME=-1",
        "MAX ROWS=-1",
        "BATCH COUNT=200",
        "ENABLE SCHEMA CACHE=FALSE",
        "SCHEMA CACHE DIR=",
        "ENABLE BCD=FALSE",
        "ENABLE INTEGERS=FALSE",
        "LIST SYNONYMS=NONE",
        "ROWSET SIZE=20",
        "BLOBS TO CACHE=6144",
        "BLOB SIZE=8192",
        "USER NAME=" + settings.userName,
        "PASSWORD=" + settings.password,
        "DEFAULT COMPANY=1",
        "ROLE PASSWORD=" + settings.rolePassword,
    };
}

QString TDataModule_Library::setRoleStatement(const QString& rolePassword) {
    // No password because the settings holding it cannot be read: say so,
    // rather than let the database answer that the password is wrong.
    if (rolePassword.isEmpty())
        if (const QString unreadable = alvor::data::unreadableSettingsNote(); !unreadable.isEmpty())
            throw DataError("Nenhuma senha configurada para o papel ALVOR_USER: " + unreadable);
    static const QRegularExpression plainWord("^[A-Za-z0-9_$#]+$");
    if (plainWord.match(rolePassword).hasMatch()) return "SET ROLE ALVOR_USER IDENTIFIED BY " + rolePassword;
    // Anything else (blanks, punctuation, an empty value) goes in as a quoted
    // password; a double quote cannot be quoted at all.
    if (rolePassword.contains('"'))
        throw DataError(
            "A senha do papel ALVOR_USER contém aspas duplas e não pode ser usada; "
            "corrija a configuração ROLE PASSWORD.");
    return "SET ROLE ALVOR_USER IDENTIFIED BY \"" + rolePassword + "\"";
}

void TDataModule_Library::Database1AfterConnect(alvor::data::Database& Sender) {
    Query query("Data_Base");  // freed on every path out of this routine
    const QStringList& params = Sender.params();

    query.setSql(
        setRoleStatement(alvor::data::paramValue(params, "ROLE PASSWORD", TModuleSettings::load().rolePassword)));
    query.execSql();

    query.setSql("BEGIN ALVOR.SET_NLS_PARAMETERS; END;");
    query.execSql();

    const double company = alvor::data::strToFloat(alvor::data::paramValue(params, "DEFAULT COMPANY")).value_or(1.0);
    query.setSql(kSetEmpresa);
    query.paramByName("empresa").setAsFloat(company);
    query.execSql();
}

void TDataModule_Library::SetEmpresa(double codigo_empresa) {
    Query query("Data_Base");
    query.setSql(kSetEmpresa);
    query.paramByName("empresa").setAsFloat(codigo_empresa);
    query.execSql();
}

void TDataModule_Library::DataModuleCreate(QObject* /*Sender*/) {
    const QString folder = hostFolder_.isEmpty() ? QCoreApplication::applicationDirPath() : hostFolder_;
    const QString path = QDir(folder).filePath(kTranslationFile);
    if (!QFileInfo::exists(path)) return;  // the toolkit keeps its built-in texts
    cxLocalizer.loadFromFile(path);
    cxLocalizer.setLanguageIndex(1);
    cxLocalizer.setActive(true);
}
