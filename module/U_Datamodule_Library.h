// The module's shared data module: the one database connection every query
// of the module runs on (alias "Data_Base"), the language dispatcher that
// switches translated windows between Portuguese, Spanish and English, and
// the toolkit's localizer. One instance, DataModule_Library, lives from
// library start-up to LibExit.
#pragma once

#include <QObject>
#include <QString>

#include "platform/data/database.h"
#include "platform/forms/language_dispatcher.h"
#include "platform/forms/toolkit.h"

class TDataModule_Library : public QObject {
    Q_OBJECT
public:
    // `hostFolder` is where the host executable lives (its translation file
    // is looked up there); empty means the running executable's folder.
    explicit TDataModule_Library(QObject* owner = nullptr, const QString& hostFolder = {});
    ~TDataModule_Library() override;

    alvor::forms::LanguageDispatcher* siLangDispatcher_Main = nullptr;
    alvor::data::Database Database1;
    alvor::forms::ToolkitLocalizer cxLocalizer;

    // The connect routine: raised after Database1 opened a connection itself.
    void Database1AfterConnect(alvor::data::Database& Sender);
    // Creation handler: loads the toolkit's translation file when present.
    void DataModuleCreate(QObject* Sender);
    // Makes the company the session's current company on the connection.
    void SetEmpresa(double codigo_empresa);

    // The stored parameter list, used while no host parameters were handed over.
    static QStringList storedParams();
    // "SET ROLE ALVOR_USER IDENTIFIED BY <password>"; a password that is not a
    // plain word is quoted so it can never change the statement.
    static QString setRoleStatement(const QString& rolePassword);

private:
    QString hostFolder_;
};

extern TDataModule_Library* DataModule_Library;
