// Joins and lookups on a column of dBase tables in the local SQL: the equality index built once
// per statement returns the same rows as scanning the inner table per outer row, whatever the
// values compared (numbers and numbers held as text, case, blanks, NULL, dates, deleted
// records), keeps changes of the same statement right, and reads the inner table once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "engine/drivers/local/dir/localdriver.h"
#include "engine/registry.h"
#include "engine/trace.h"
#include "testutil.h"

using namespace vlm::engine;
using namespace vlm::engine::local;
using vlm::test::TempDir;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// A directory with A.DBF and B.DBF, whose values meet in the ways SQLite compares as equal.
struct Tables {
    bool formats = (DriverRegistry::standard(), true);   // registers the table formats
    TempDir dir;
    FaultyFileSystem fs{posixFileSystem()};
    DirConnection conn{dir.path(), fs, nullTracer()};

    explicit Tables(bool index, std::int64_t maxRows = kEqualityIndexRows) {
        conn.setLocalEqualityIndex(index, maxRows);
        for (const char* t : {"A", "B"})
            exec(std::string("create table \"") + t + ".DBF\" (ID NUMERIC(6,0), CODE CHAR(16), NUM NUMERIC(8,2), D DATE)");
        exec("insert into \"A.DBF\" values (1, '12', 1, '2024-01-05'), (2, ' ab', 1.5, '2024-02-01'), "
             "(3, 'AB', 12, NULL), (4, NULL, NULL, NULL), (5, '1.0', 2, '2024-01-05'), (6, 'x', 1, '2024-03-01'), "
             "(7, '12', 1, '2024-01-05'), (8, '1E1', 10, '2024-02-01'), (9, 'Ab', 1.5, NULL)");
        exec("insert into \"B.DBF\" values (1, '12.0', 12, '2024-01-05'), (2, 'ab', 1.0, '2024-02-01'), "
             "(3, 'aB', 1.5, NULL), (4, NULL, NULL, NULL), (5, '1', 1, '2024-01-05'), (6, ' 12', 2, '2024-03-01'), "
             "(7, 'AB', 12, '2024-01-05'), (8, '10', 10, '2024-02-01'), (9, 'X', 3, '2024-03-01'), (12, '2', 5, NULL), "
             "(13, '1.00000000000005', NULL, NULL)");
        exec("delete from \"A.DBF\" where ID = 7");   // dBase keeps it in the file, marked deleted
        exec("delete from \"B.DBF\" where ID = 7");
    }
    std::int64_t exec(const std::string& sql) {
        auto st = conn.prepare(sql);
        st->execute();
        return st->rowsAffected();
    }
    Rows query(const std::string& sql, bool sorted = true) {
        auto cur = conn.prepare(sql)->execute();
        Rows out;
        std::vector<Row> rows;
        while (cur->fetch(100, rows)) {}
        for (auto& r : rows) {
            std::vector<std::string> line;
            for (auto& v : r.values) line.push_back(v.isNull() ? "NULL" : v.asText());
            out.push_back(line);
        }
        if (sorted) std::sort(out.begin(), out.end());
        return out;
    }
};

const char* const kQueries[] = {
    "select a.ID, b.ID from A a join B b on b.CODE = a.CODE",
    "select a.ID, b.ID from A a join B b on b.CODE = a.CODE collate nocase",
    "select a.ID, b.ID from A a join B b on b.CODE = a.CODE collate rtrim",
    "select a.ID, b.ID from A a join B b on b.CODE = a.CODE || ''",
    "select a.ID, b.ID from A a join B b on b.CODE = a.ID",      // text holding numbers
    "select a.ID, b.ID from A a join B b on b.NUM = a.CODE",     // numbers against text
    "select a.ID, b.ID from A a join B b on b.NUM = a.NUM",      // 1 and 1.0
    "select a.ID, b.ID from A a join B b on b.ID = a.NUM + 0.0",
    "select a.ID, b.ID from A a join B b on b.D = a.D",
    "select a.ID, b.ID from A a left join B b on b.CODE = a.CODE",
    "select x.ID, y.ID from A x join A y on y.CODE = x.CODE",    // self-join
    "select a.ID, b.ID from A a join B b on b.ID = a.ID and b.CODE = a.CODE",
    "select a.ID, b.ID from A a join B b on b.NUM = a.NUM and b.D = a.D",
    "select a.ID, (select count(*) from B b where b.NUM = a.NUM) from A a",
    "select a.ID from A a where exists (select 1 from B b where b.CODE = upper(a.CODE))",
    "select a.ID from A a where a.CODE in (select CODE from B)",
    "select ID from B where CODE in ('ab', '12', 1, NULL)",
    "select ID from B where NUM = '1.5'",
    "select ID from B where NUM = ' 12 '",
    "select ID from B where CODE = 12",
    "select ID from B where CODE = NULL",
    // The number as text (15 digits) is that text, though the two round apart at 14 digits.
    "select ID from B where CODE = 1.0000000000000502",
    "select ID from B where D = '2024-01-05'",
    "select ID from B where ID = 7",    // deleted
    "select count(*) from A a join B b on b.CODE = a.CODE join A c on c.NUM = b.NUM",
};

}  // namespace

TEST(LocalEqualityIndex, ReturnsTheRowsOfThePlainScan) {
    Tables plain(false), indexed(true), tiny(true, 3);   // tiny: too big to index, scans
    int nonEmpty = 0;
    for (const char* sql : kQueries) {
        Rows want = plain.query(sql);
        EXPECT_EQ(indexed.query(sql), want) << sql;
        EXPECT_EQ(tiny.query(sql), want) << sql;
        nonEmpty += !want.empty();
    }
    EXPECT_GE(nonEmpty, int(std::size(kQueries)) - 3);
    // A few results spelled out, so that both ways cannot be wrong alike.
    EXPECT_EQ(indexed.query("select a.ID, b.ID from A a join B b on b.CODE = a.ID"),
              (Rows{{"1", "5"}, {"2", "12"}}));
    EXPECT_EQ(indexed.query("select a.ID, b.ID from A a join B b on b.NUM = a.NUM"),
              (Rows{{"1", "2"}, {"1", "5"}, {"2", "3"}, {"3", "1"}, {"5", "6"}, {"6", "2"}, {"6", "5"},
                    {"8", "8"}, {"9", "3"}}));
    EXPECT_EQ(indexed.query("select ID from B where ID = 7"), Rows{});
    EXPECT_EQ(indexed.query("select ID from B where CODE = NULL"), Rows{});
}

TEST(LocalEqualityIndex, ChangesOfTheSameStatementSeeTheTableAsItIs) {
    const char* const changes[] = {
        "update A set NUM = NUM + 1 where ID in (select b.ID from B b join A x on x.CODE = b.CODE)",
        "delete from A where exists (select 1 from A y where y.NUM = A.NUM and y.ID <> A.ID)",
        "insert into B select ID + 100, CODE, NUM, D from A where exists (select 1 from B b where b.NUM = A.NUM)",
        "update B set CODE = (select max(a.CODE) from A a where a.NUM = B.NUM) where ID < 100",
        "delete from B where ID in (select b.ID from B b join B c on c.CODE = b.CODE and c.ID <> b.ID)",
    };
    Tables plain(false), indexed(true);
    for (const char* sql : changes) {
        EXPECT_EQ(indexed.exec(sql), plain.exec(sql)) << sql;
        for (const char* t : {"select * from A", "select * from B"})
            EXPECT_EQ(indexed.query(t, false), plain.query(t, false)) << sql;
    }
}

TEST(LocalEqualityIndex, ReadsTheInnerTableOncePerStatement) {
    // I.DBF: 5,000 records of 256 bytes, more than the dBase reader keeps in memory, so every
    // scan of it reads the file again; O.DBF: 20 keys spread over it.
    Tables plain(false), indexed(true);
    for (Tables* t : {&plain, &indexed}) {
        t->exec("create table \"O.DBF\" (K NUMERIC(6,0))");
        t->exec("create table \"I.DBF\" (K NUMERIC(6,0), V CHAR(249))");
        t->exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 20) "
                "insert into \"O.DBF\" select i * 250 from n");
        t->exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 5000) "
                "insert into \"I.DBF\" select 5001 - i, 'i' || i from n");
    }
    auto reads = [](Tables& t, const std::string& sql, Rows* rows = nullptr) {
        int before = t.fs.calls(FaultyFileSystem::Read);
        Rows r = t.query(sql);
        if (rows) *rows = r;
        return t.fs.calls(FaultyFileSystem::Read) - before;
    };
    const std::string join = "select o.K, i.V from O o join I i on i.K = o.K";
    int scanInner = reads(indexed, "select * from I");
    int scans = scanInner + reads(indexed, "select * from O");
    Rows want, got;
    int withoutIndex = reads(plain, join, &want);
    int withIndex = reads(indexed, join, &got);
    EXPECT_EQ(got, want);
    EXPECT_EQ(got.size(), 20u);
    // One scan of each table, and per outer row a look at the record count and at most one
    // block holding the record found.
    EXPECT_LE(withIndex, scans + 2 * 20 + 4) << "scans " << scans << ", plain join " << withoutIndex;
    std::printf("reads: one scan of each table %d, join %d, join scanning per row %d\n", scans, withIndex, withoutIndex);
    EXPECT_GE(withoutIndex, 20 * 10);   // 10 blocks of 128 KiB per scan of I.DBF
    // The index lives for one statement: the next sees a change made in between.
    indexed.exec("update \"I.DBF\" set K = 7 where K = 250");
    EXPECT_EQ(indexed.query("select i.V from O o join I i on i.K = o.K where o.K = 250").size(), 0u);
    EXPECT_EQ(indexed.query("select count(*) from I where K = 7"), (Rows{{"2"}}));
}
