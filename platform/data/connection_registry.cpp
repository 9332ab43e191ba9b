// The table of connection handles this layer issued. A handle is a number
// drawn from a counter, never an address: a value that is not in the table
// (a stale handle, another process's pointer, garbage) is refused before
// anything is dereferenced.
#include <QMutex>
#include <map>

#include "platform/data/database.h"
#include "platform/data/errors.h"

namespace alvor::data {

namespace {

struct HandleTable {
    QMutex mutex;
    std::map<ConnectionHandle, std::shared_ptr<Connection>> connections;
    // Starts high and steps by 16 so a handle looks like, but is not, an
    // aligned pointer; 0 stays "no connection".
    ConnectionHandle nextHandle = 0x00A1'0000;
};

HandleTable& table() {
    static HandleTable instance;
    return instance;
}

QString hex(ConnectionHandle handle) { return "0x" + QString::number(handle, 16); }

}  // namespace

ConnectionHandle ConnectionRegistry::issue(std::shared_ptr<Connection> connection) {
    HandleTable& t = table();
    QMutexLocker lock(&t.mutex);
    const ConnectionHandle handle = t.nextHandle;
    t.nextHandle += 0x10;
    t.connections.emplace(handle, std::move(connection));
    return handle;
}

std::shared_ptr<Connection> ConnectionRegistry::lookup(ConnectionHandle handle) {
    HandleTable& t = table();
    QMutexLocker lock(&t.mutex);
    const auto it = t.connections.find(handle);
    if (it == t.connections.end())
        throw DataError(QStringLiteral("Handle de conexão inválido: %1 não pertence a esta sessão "
                                       "(não foi emitido por esta camada de acesso a dados ou a "
                                       "conexão já foi fechada).")
                            .arg(hex(handle)));
    return it->second;
}

void ConnectionRegistry::release(ConnectionHandle handle) {
    HandleTable& t = table();
    QMutexLocker lock(&t.mutex);
    t.connections.erase(handle);
}

}  // namespace alvor::data
