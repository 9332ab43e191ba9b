// Database: a named connection of the database-access layer (the platform's
// database component). Queries find it by alias name in the process-wide
// session; it opens a connection itself on first use, or adopts the handle of
// a connection this layer issued to someone else in the same process.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "driver.h"

namespace alvor::data {

class Query;

// Opaque connection handle, pointer-sized, as passed between host and module.
using ConnectionHandle = std::uintptr_t;

// The layer's table of handles it issued. A value that is not in it is refused
// with DataError("Handle de conexão inválido: ... não pertence a esta sessão")
// and never dereferenced.
class ConnectionRegistry {
public:
    static ConnectionHandle issue(std::shared_ptr<Connection> connection);
    static std::shared_ptr<Connection> lookup(ConnectionHandle handle);  // throws DataError
    static void release(ConnectionHandle handle);
};

class Database {
public:
    explicit Database(const QString& aliasName = {});
    ~Database();  // closes, unregisters the alias
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    QString aliasName() const;
    void setAliasName(const QString& alias);  // registers it in the session
    QString driverName() const;
    void setDriverName(const QString& driver);
    QStringList& params();  // lines "NAME=value"
    const QStringList& params() const;
    bool loginPrompt = false;

    // The connect event: raised after this Database opened a connection by
    // itself (never when a handle is adopted).
    std::function<void(Database&)> afterConnect;

    bool connected() const;
    void open();   // no-op when connected
    void close();  // closes every dataset bound to it first; an adopted handle is only detached
    void closeDataSets();

    ConnectionHandle handle() const;            // 0 when not connected
    void adoptHandle(ConnectionHandle handle);  // throws DataError for a foreign handle
    void detachHandle();

    Connection& connection();  // opens on first use

    // Datasets register while open so close() can close them.
    void attach(Query* query);
    void detach(Query* query);

    // The Database with this alias in the process (any letter case), or null.
    static Database* find(const QString& alias);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace alvor::data
