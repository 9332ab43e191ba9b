// Database: the alias session, the connect event, handle adoption and
// refusal, and closing the datasets bound to a connection.
#include <gtest/gtest.h>

#include "platform/data/errors.h"
#include "sqlite_fixture.h"

using namespace alvor::data;
using alvor::data::testing::sqliteParams;
using DatabaseTest = alvor::data::testing::SqliteDatabaseTest;

namespace {

int countRows(const QString& alias, const QString& table) {
    Query q(alias);
    q.setSql("select count(*) from " + table);
    q.open();
    return q.field(0).asInteger();
}

}  // namespace

TEST_F(DatabaseTest, AQueryNamingTheAliasInAnyCaseOpensTheConnectionOnFirstUse) {
    EXPECT_EQ(Database::find("DATA_BASE"), db.get());
    EXPECT_EQ(Database::find("data_base"), db.get());
    EXPECT_EQ(Database::find("outra"), nullptr);
    EXPECT_FALSE(db->connected());
    EXPECT_EQ(db->handle(), 0u);

    exec("create table t (v integer)");
    EXPECT_TRUE(db->connected());
    EXPECT_NE(db->handle(), 0u);
    EXPECT_EQ(countRows("data_base", "t"), 0);
}

TEST_F(DatabaseTest, ASecondDatabaseCannotTakeAnAliasInUse) {
    EXPECT_THROW(Database("DATA_BASE"), DataError);
    db.reset();
    Database again("Data_Base");  // free once the first one is gone
    EXPECT_EQ(Database::find("data_base"), &again);
}

TEST_F(DatabaseTest, ConnectEventOnlyWhenItOpensTheConnectionItself) {
    int ownConnects = 0;
    db->afterConnect = [&](Database& opened) {
        ++ownConnects;
        // The event may run statements on the connection being opened.
        Query q(opened.aliasName());
        q.setSql("create temp table sessao (v integer)");
        q.execSql();
    };
    db->open();
    db->open();
    EXPECT_EQ(ownConnects, 1);

    Database adopter("Host_Base");
    int adoptedConnects = 0;
    adopter.afterConnect = [&](Database&) { ++adoptedConnects; };
    adopter.adoptHandle(db->handle());
    EXPECT_EQ(adoptedConnects, 0);
    EXPECT_EQ(adopter.handle(), db->handle());
    // The temporary table lives in one connection only: the adopter sees it.
    EXPECT_EQ(countRows("Host_Base", "sessao"), 0);
}

TEST_F(DatabaseTest, AFailingConnectEventPropagatesButTheConnectionStaysOpen) {
    db->afterConnect = [](Database&) { throw DataError("ORA-01924: role not granted"); };
    EXPECT_THROW(db->open(), DataError);
    EXPECT_TRUE(db->connected());
    exec("create table t (v integer)");  // no second connect event, no error
}

TEST_F(DatabaseTest, AdoptingClosesTheOwnConnectionFirst) {
    QTemporaryDir otherDir;
    Database adopter("Host_Base");
    adopter.setDriverName("qt");
    adopter.params() = sqliteParams(otherDir.filePath("other.db"));
    adopter.open();
    const ConnectionHandle ownHandle = adopter.handle();
    exec("create table so_no_primeiro (v integer)");

    adopter.adoptHandle(db->handle());
    EXPECT_EQ(countRows("Host_Base", "so_no_primeiro"), 0);
    // The adopter's own connection was closed and its handle withdrawn.
    EXPECT_THROW(ConnectionRegistry::lookup(ownHandle), DataError);

    // Detaching leaves the adopted connection open for its owner.
    adopter.detachHandle();
    EXPECT_FALSE(adopter.connected());
    EXPECT_TRUE(db->connected());
    EXPECT_EQ(countRows("Data_Base", "so_no_primeiro"), 0);
}

TEST_F(DatabaseTest, AHandleThisLayerNeverIssuedIsRefusedWithoutHarm) {
    db->open();
    const ConnectionHandle before = db->handle();
    for (ConnectionHandle foreign :
         {ConnectionHandle{0xdeadbeef}, ConnectionHandle{0}, reinterpret_cast<ConnectionHandle>(db.get())}) {
        try {
            db->adoptHandle(foreign);
            FAIL() << "adopted " << foreign;
        } catch (const DataError& e) {
            EXPECT_TRUE(e.message().startsWith("Handle de conexão inválido: 0x" + QString::number(foreign, 16)))
                << e.what();
        }
    }
    // The refused adoption left the Database as it was.
    EXPECT_TRUE(db->connected());
    EXPECT_EQ(db->handle(), before);

    // A handle stops being valid once its owner closes the connection.
    db->close();
    Database adopter("Host_Base");
    EXPECT_THROW(adopter.adoptHandle(before), DataError);
}

TEST_F(DatabaseTest, ClosingTheDatabaseClosesItsDatasetsFirst) {
    exec("create table t (v integer)");
    exec("insert into t values (1), (2)");
    Query a("Data_Base");
    Query b("DATA_BASE");
    a.setSql("select v from t");
    b.setSql("select v from t");
    a.open();
    b.open();
    db->close();
    EXPECT_FALSE(a.active());
    EXPECT_FALSE(b.active());
    EXPECT_FALSE(db->connected());
    a.open();  // reopens the connection on demand
    EXPECT_EQ(a.recordCount(), 2);
}

TEST_F(DatabaseTest, AQueryOutlivingItsDatabaseIsClosedNotDangling) {
    exec("create table t (v integer)");
    Query q("Data_Base");
    q.setSql("select v from t");
    q.open();
    db.reset();
    EXPECT_FALSE(q.active());
    EXPECT_THROW(q.open(), DataError);  // no Database with that alias any more
}

TEST_F(DatabaseTest, UnknownDriverOrUnreachableDatabaseIsAClearError) {
    db->setDriverName("NAO_EXISTE");
    EXPECT_THROW(db->open(), DataError);
    db->setDriverName("QT");
    db->params() = {"QT DRIVER=QSQLITE", "DATABASE NAME=/nao/existe/pasta/x.db"};
    EXPECT_THROW(db->open(), DataError);
    EXPECT_FALSE(db->connected());
    db->params() = {"DATABASE NAME=x.db"};
    EXPECT_THROW(db->open(), DataError);
}
