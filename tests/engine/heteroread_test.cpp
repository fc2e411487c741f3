// Heterogeneous queries of the local SQL (":ALIAS:TABLE" names) over the PostgreSQL and Firebird
// test servers, SQLite, and ODBC to SQLite and to PostgreSQL: a statement reads each server
// table once, however often it scans it (a join's inner loop, which CROSS JOIN makes the server
// table here, and a self-join), and the columns keep the types of the rows the server returns,
// also where SQLite types an expression column by its values. The reads are counted on the
// server (a view whose column draws a sequence or generator value per row it returns) and in
// the engine's trace.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>

#include "engine/error.h"
#include "engine/query.h"
#include "engine/registry.h"
#include "engine/session.h"
#include "fixtures/servers.h"

namespace fs = std::filesystem;
using namespace vlm::engine;

namespace vlm::engine {
void PrintTo(FieldType t, std::ostream* os) { *os << fieldTypeName(t); }
}  // namespace vlm::engine

namespace {

std::unique_ptr<Connection> connectTo(const std::string& driver, const ConnectParams& p) {
    return DriverRegistry::standard().create(driver)->connect(p, nullTracer());
}

void execAll(Connection& c, const std::vector<std::string>& sql) {
    for (const auto& s : sql) c.prepare(s)->execute();
}

std::int64_t firstInteger(Connection& c, const std::string& sql) {
    auto cur = c.prepare(sql)->execute();
    std::vector<Row> rows;
    cur->fetch(1, rows);
    return rows.at(0).values.at(0).asInteger();
}

// One database of the session. V is a view over a table of three rows (ID, NAME) with a third
// column N computed per row; rowsProduced counts the rows of V the server has returned so far
// (empty where the server cannot count them; the trace counts the reads there).
struct Backend {
    std::string name, alias, view;
    std::vector<FieldType> types;   // ID, NAME, N as the local SQL shows them
    std::function<std::int64_t()> rowsProduced;
};

class HeteroRead : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        pgPort = vlm::test::serverPort("VLM_PG_STATE");
        const vlm::test::FirebirdServer fbServer = vlm::test::firebirdServer();
        fbPort = fbServer.port;
        if (pgPort.empty() || fbPort.empty()) return;
        const std::string unique = std::to_string(::getpid());
        dir = fs::temp_directory_path() / ("vlm_heteroread_" + unique);
        fs::remove_all(dir);
        fs::create_directories(dir / "local");
        schema = "hr_" + unique;
        const std::string fbTarget = fbServer.target("heteroread_" + unique + ".fdb");
        fbFile = fbServer.dataDir + "/heteroread_" + unique + ".fdb";
        const std::vector<std::string> rows = {"insert into T values (1, 'one')", "insert into T values (2, 'two')",
                                               "insert into T values (3, 'three')"};
        auto withRows = [&](std::vector<std::string> sql, const std::string& table) {
            for (auto r : rows) sql.push_back(r.replace(r.find(" T "), 3, " " + table + " "));
            return sql;
        };
        fb = connectTo("INTRBASE", {fbTarget, {{"USER NAME", fbServer.user}, {"PASSWORD", fbServer.password}, {"CREATE", "TRUE"}}});
        execAll(*fb, withRows({"create table T (ID integer, NAME varchar(20))", "create generator READS",
                               "create view V (ID, NAME, N) as select ID, NAME, gen_id(READS, 1) from T"},
                              "T"));
        pg = connectTo("POSTGRESQL", {"127.0.0.1:" + pgPort + "/vlmtest", {{"USER NAME", "pgtest"}}});
        for (const std::string s : {schema, schema + "_o"})
            execAll(*pg, withRows({"drop schema if exists " + s + " cascade", "create schema " + s,
                                   "create table " + s + ".t (id integer, name varchar(20))",
                                   "create sequence " + s + ".reads",
                                   "create view " + s + ".v as select id, name, nextval('" + s + ".reads') as n from " +
                                       s + ".t"},
                                  s + ".t"));
        for (const char* file : {"lite.sqlite", "odbc.sqlite"}) {
            auto lite = connectTo("SQLITE", {(dir / file).string(), {}});
            execAll(*lite, withRows({"create table T (ID integer, NAME varchar(20))",
                                     "create view V as select ID, NAME, ID * 10 as N from T"},
                                    "T"));
        }
        std::ofstream f(dir / "IDAPI32.CFG");
        f << "[\\DATABASES\\FBS\\DB INFO]\nTYPE=INTRBASE\nSERVER NAME=" << fbTarget << "\nUSER NAME=" << fbServer.user
          << "\nPASSWORD=" << fbServer.password << "\n"
          << "[\\DATABASES\\PGP\\DB INFO]\nTYPE=POSTGRESQL\nSERVER NAME=127.0.0.1\nPORT=" << pgPort
          << "\nDATABASE NAME=vlmtest\nUSER NAME=pgtest\n"
          << "[\\DATABASES\\ODBCL\\DB INFO]\nTYPE=ODBC\nODBC DRIVER=SQLite3\nDATABASE NAME="
          << (dir / "odbc.sqlite").string() << "\n"
          << "[\\DATABASES\\ODBCP\\DB INFO]\nTYPE=ODBC\nODBC DRIVER=PostgreSQL Unicode\nSERVER NAME=127.0.0.1\n"
          << "DATABASE NAME=vlmtest\nCONNECT STRING=PORT=" << pgPort << "\nUSER NAME=pgtest\n"
          << "[\\DATABASES\\LITE\\DB INFO]\nTYPE=SQLITE\nSERVER NAME=" << (dir / "lite.sqlite").string() << "\n";
        f.close();
        Session::defaultSession().loadConfig((dir / "IDAPI32.CFG").string());
        // The local table of the joins: N = 1 .. 10.
        Query q;
        q.setDatabaseName((dir / "local").string());
        q.setSql("create table \"NUMS.DBF\" (N NUMERIC(4,0))");
        q.execSql();
        q.setSql("insert into \"NUMS.DBF\" select x from (with recursive c(x) as "
                 "(select 1 union all select x + 1 from c where x < 10) select x from c)");
        q.execSql();
    }
    static void TearDownTestSuite() {
        try {
            if (pg) execAll(*pg, {"drop schema if exists " + schema + " cascade", "drop schema if exists " + schema + "_o cascade"});
        } catch (const EngineError&) {
            // Cleaning up only: the schemas go with the test cluster.
        }
        pg.reset();
        fb.reset();
        std::error_code ec;
        if (!fbFile.empty()) fs::remove(fbFile, ec);
        fs::remove_all(dir, ec);
    }
    void SetUp() override { ASSERT_FALSE(pgPort.empty() || fbPort.empty()) << "the test servers are needed"; }

    static inline std::string pgPort, fbPort, schema, fbFile;
    static inline fs::path dir;
    static inline std::unique_ptr<Connection> pg, fb;
};

TEST_F(HeteroRead, EachServerTableIsReadOncePerStatementWithItsOwnColumnTypes) {
    auto pgCount = [](const std::string& s) {
        return [s] { return firstInteger(*pg, "select case when is_called then last_value else 0 end from " + s + ".reads"); };
    };
    const std::vector<Backend> backends = {
        {"PostgreSQL", "PGP", schema + ".v", {FieldType::Integer, FieldType::String, FieldType::Float}, pgCount(schema)},
        {"Firebird server", "FBS", "V", {FieldType::Integer, FieldType::String, FieldType::Float},
         [] { return firstInteger(*fb, "select gen_id(READS, 0) from rdb$database"); }},
        {"SQLite", "LITE", "V", {FieldType::Integer, FieldType::String, FieldType::Integer}, nullptr},
        {"ODBC to SQLite", "ODBCL", "V", {FieldType::Integer, FieldType::String, FieldType::Integer}, nullptr},
        {"ODBC to PostgreSQL", "ODBCP", schema + "_o.v", {FieldType::Integer, FieldType::String, FieldType::Float},
         pgCount(schema + "_o")},
    };
    Session& session = Session::defaultSession();
    std::mutex m;
    int reads = 0;
    session.setTraceCallback([&](TraceCategory, const std::string& text) {
        std::lock_guard lock(m);
        if (text.find("SELECT * FROM") != std::string::npos) ++reads;
    });
    session.setTraceMask(TraceExecute);
    const std::string nums = "\"" + (dir / "local" / "NUMS.DBF").string() + "\"";
    for (const Backend& b : backends) {
        SCOPED_TRACE(b.name);
        const std::string v = "\":" + b.alias + ":" + b.view + "\"";
        struct Statement {
            std::string sql, result;
        };
        const Statement statements[] = {
            {"select * from " + v + " order by 1", "1|one|"},
            {"select count(*), sum(x.ID) from " + nums + " n cross join " + v + " x where x.ID = n.N", "3|6"},
            {"select count(*) from " + v + " a, " + v + " b where a.ID <= b.ID", "6"},
        };
        for (const Statement& s : statements) {
            SCOPED_TRACE(s.sql);
            const std::int64_t before = b.rowsProduced ? b.rowsProduced() : 0;
            reads = 0;
            Query q;
            q.setDatabaseName((dir / "local").string());
            q.setSql(s.sql);
            try {
                q.open();
            } catch (const EngineError& e) {
                ADD_FAILURE() << e.what();
                continue;
            }
            std::string first;
            for (int i = 0; i < q.fieldCount(); ++i) {
                std::string t = q.field(i).asString();
                first += (i ? "|" : "") + (i == 2 && q.fieldCount() == 3 ? std::string() : t);
            }
            EXPECT_EQ(first, s.result);
            if (q.fieldCount() == 3) {
                std::vector<FieldType> types;
                for (int i = 0; i < 3; ++i) types.push_back(q.field(i).dataType());
                EXPECT_EQ(types, b.types);
            }
            while (!q.eof()) q.next();
            q.close();
            EXPECT_EQ(reads, 1);
            if (b.rowsProduced) EXPECT_EQ(b.rowsProduced() - before, 3);
        }
    }
    session.setTraceMask(0);
    session.setTraceCallback(nullptr);
}

}  // namespace
