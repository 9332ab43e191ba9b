// Database: a named connection. Its alias is entered in the process-wide
// session table so that queries find it by name; it either owns a connection
// it opened from its parameter list (and then raises the connect event), or
// holds a connection adopted by handle, which it never closes.
#include "platform/data/database.h"

#include <QMutex>
#include <algorithm>
#include <map>

#include "platform/data/errors.h"
#include "platform/data/query.h"

namespace alvor::data {

namespace {

// The session: alias (upper-cased) to Database.
std::map<QString, Database*>& aliases() {
    static std::map<QString, Database*> table;
    return table;
}

QString aliasKey(const QString& alias) { return alias.trimmed().toUpper(); }

}  // namespace

struct Database::State {
    QString alias;
    QString driver;
    QStringList params;
    std::shared_ptr<Connection> connection;
    ConnectionHandle handle = 0;
    bool ownsConnection = false;
    std::vector<Query*> dataSets;
};

Database::Database(const QString& aliasName) : state_(std::make_unique<State>()) {
    if (!aliasName.isEmpty()) setAliasName(aliasName);
}

Database::~Database() {
    try {
        close();
    } catch (...) {
        // A destructor must not throw; the connection is gone either way.
    }
    const auto it = aliases().find(aliasKey(state_->alias));
    if (it != aliases().end() && it->second == this) aliases().erase(it);
}

QString Database::aliasName() const { return state_->alias; }

void Database::setAliasName(const QString& alias) {
    const QString key = aliasKey(alias);
    if (key == aliasKey(state_->alias) && !key.isEmpty()) {
        state_->alias = alias;
        return;
    }
    if (!key.isEmpty()) {
        const auto clash = aliases().find(key);
        if (clash != aliases().end() && clash->second != this)
            throw DataError(QStringLiteral("Já existe um banco de dados com o alias '%1' nesta "
                                           "sessão; destrua-o ou use outro alias.")
                                .arg(alias));
    }
    const auto old = aliases().find(aliasKey(state_->alias));
    if (old != aliases().end() && old->second == this) aliases().erase(old);
    state_->alias = alias;
    if (!key.isEmpty()) aliases()[key] = this;
}

QString Database::driverName() const { return state_->driver; }
void Database::setDriverName(const QString& driver) { state_->driver = driver; }
QStringList& Database::params() { return state_->params; }
const QStringList& Database::params() const { return state_->params; }

bool Database::connected() const { return state_->connection && state_->connection->isOpen(); }

void Database::open() {
    if (connected()) return;
    if (state_->connection) close();  // a connection that went away underneath
    const DriverFactory factory = DriverRegistry::find(state_->driver);
    if (!factory)
        throw DataError(QStringLiteral("Driver de banco de dados '%1' desconhecido (alias '%2'): "
                                       "verifique o nome do driver.")
                            .arg(state_->driver, state_->alias));
    std::shared_ptr<Connection> connection = factory(state_->params);
    state_->handle = ConnectionRegistry::issue(connection);
    state_->connection = std::move(connection);
    state_->ownsConnection = true;
    // A failing connect event propagates, but the connection stays open.
    if (afterConnect) afterConnect(*this);
}

void Database::closeDataSets() {
    const std::vector<Query*> dataSets = state_->dataSets;  // close() detaches
    for (Query* query : dataSets) query->close();
    state_->dataSets.clear();
}

void Database::close() {
    closeDataSets();
    if (!state_->connection) return;
    if (state_->ownsConnection) {
        ConnectionRegistry::release(state_->handle);
        state_->connection->close();
    }
    state_->connection.reset();
    state_->handle = 0;
    state_->ownsConnection = false;
}

ConnectionHandle Database::handle() const { return connected() ? state_->handle : 0; }

void Database::adoptHandle(ConnectionHandle handle) {
    std::shared_ptr<Connection> connection = ConnectionRegistry::lookup(handle);  // throws first
    if (state_->connection && state_->handle == handle) return;
    close();
    state_->connection = std::move(connection);
    state_->handle = handle;
    state_->ownsConnection = false;
}

void Database::detachHandle() {
    // Detaching the connection this Database opened itself would orphan it:
    // that case closes it.
    close();
}

Connection& Database::connection() {
    open();
    return *state_->connection;
}

void Database::attach(Query* query) {
    if (std::find(state_->dataSets.begin(), state_->dataSets.end(), query) == state_->dataSets.end())
        state_->dataSets.push_back(query);
}

void Database::detach(Query* query) { std::erase(state_->dataSets, query); }

Database* Database::find(const QString& alias) {
    const auto it = aliases().find(aliasKey(alias));
    return it == aliases().end() ? nullptr : it->second;
}

}  // namespace alvor::data
