// How a query, table or stored procedure reaches its connection: a Database given to it, an
// open Database of the session with the same name, or a Database of its own for the name.
// cancelRunning() reaches whichever of them runs the statement, from any thread.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "database.h"
#include "session.h"

namespace vlm::engine {

struct DatabaseRef {
    Database* external = nullptr;
    std::unique_ptr<Database> owned;
    std::string name;
    // Guards external and owned against cancelRunning() on another thread; the thread that
    // uses the reference reads them without it, as only that thread changes them.
    std::mutex mutex;

    void set(const std::string& n) {
        std::lock_guard lock(mutex);
        external = nullptr;
        owned.reset();
        name = n;
    }
    void set(Database* db) {
        std::lock_guard lock(mutex);
        owned.reset();
        external = db;
        name = db ? db->databaseName() : std::string();
    }
    Connection& connection() {
        if (external) return external->connection();
        if (owned) return owned->connection();
        if (Database* d = Session::defaultSession().findDatabase(name); d && d->connected()) return d->connection();
        auto mine = std::make_unique<Database>();
        mine->setDatabaseName(name);
        {
            std::lock_guard lock(mutex);
            owned = std::move(mine);
        }
        return owned->connection();   // connects outside the lock: a cancel meanwhile does nothing
    }
    // Thread-safe: stops the statement running on the database this reference reaches.
    void cancelRunning() {
        std::lock_guard lock(mutex);
        if (external) return external->cancelRunning();
        if (owned) return owned->cancelRunning();
        if (Database* d = Session::defaultSession().findDatabase(name); d && d->connected()) d->cancelRunning();
    }
};

}  // namespace vlm::engine
