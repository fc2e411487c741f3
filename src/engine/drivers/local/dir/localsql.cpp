// SQLite virtual table modules over TableFile ("vlm_file") and over foreign cursors
// ("vlm_foreign"), and the statements and cursors of the local SQL.
#include "engine/drivers/local/pathutil.h"
#include "localsql.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <deque>
#include <set>

#include "engine/drivers/local/tablefile.h"
#include "engine/error.h"
#include "engine/running.h"
#include "engine/typemap.h"
#include "localddl.h"
#include "localdriver.h"

namespace vlm::engine::local {

namespace {
struct ForeignVtab;
struct FileVtab;
}

struct LocalSql::Db {
    sqlite3* h = nullptr;   // owned; closed last, after every statement of its cursors
    DirConnection* conn = nullptr;
    std::set<std::string> tables;   // upper-case names of the virtual tables made
    std::shared_ptr<ForeignTableResolver>* resolver = nullptr;   // the connection's slot
    // Steps running on h; a cancel interrupts them, and the table scans below stop on it too.
    RunningCalls calls;
    // Executions of statements so far: what a foreign table read for one execution is not
    // handed to the next.
    std::uint64_t runs = 0;
    std::set<ForeignVtab*> foreign;   // the foreign tables made, which keep rows between scans
    std::size_t foreignKeepBytes = kForeignKeepBytes;   // rows kept of each, at most
    std::set<FileVtab*> files;   // the table files made, which keep equality indexes per execution
    bool equalityIndex = true;   // whether a lookup on a column may use one
    std::int64_t equalityIndexRows = kEqualityIndexRows;   // records of a table indexed, at most
    std::uint64_t writes = 0;   // records changed through the virtual tables so far
    ~Db() {
        if (h) sqlite3_close_v2(h);
    }
};

namespace {

std::string quoteId(const std::string& s) {
    std::string o = "\"";
    for (char c : s) o += c == '"' ? std::string("\"\"") : std::string(1, c);
    return o + "\"";
}
std::string quoteLit(const std::string& s) {
    std::string o = "'";
    for (char c : s) o += c == '\'' ? std::string("''") : std::string(1, c);
    return o + "'";
}
std::string unquote(const char* a) {
    std::string s = a;
    if (s.size() >= 2 && (s[0] == '\'' || s[0] == '"')) {
        char q = s[0];
        std::string o;
        for (std::size_t i = 1; i + 1 < s.size(); ++i) {
            if (s[i] == q && s[i + 1] == q) ++i;
            o += s[i];
        }
        return o;
    }
    return s;
}

// cancelled: a cancel reached the statement, which may then fail in a table it reads (a
// server's cancelled fetch) rather than in SQLite.
[[noreturn]] void sqlError(sqlite3* h, const std::string& what, bool cancelled = false) {
    if (cancelled || sqlite3_errcode(h) == SQLITE_INTERRUPT)
        throw EngineError(ErrorCategory::Cancelled, errc::CancelledBase, {"Cancelled by the user", sqlite3_errmsg(h)});
    throw EngineError(ErrorCategory::Sql, errc::SqlBase, {what + sqlite3_errmsg(h)}, sqlite3_extended_errcode(h));
}

std::string declType(const FieldDef& f) {
    switch (f.logicalType) {
    case logical::ZSTRING: return "CHAR(" + std::to_string(f.size) + ")";
    case logical::INT16: return "SMALLINT";
    case logical::INT32: case logical::UINT16: case logical::UINT32: return f.subType == subtype::AUTOINC ? "AUTOINC" : "INTEGER";
    case logical::INT64: case logical::UINT64: return "BIGINT";
    case logical::FLOAT: case logical::FLOATIEEE:
        if (f.subType == subtype::MONEY) return "MONEY";
        return f.size ? "NUMERIC(" + std::to_string(f.size) + "," + std::to_string(f.scale) + ")" : "FLOAT";
    case logical::BCD: return "DECIMAL(" + std::to_string(f.size) + "," + std::to_string(f.scale) + ")";
    case logical::DATE: return "DATE";
    case logical::TIME: return "TIME";
    case logical::TIMESTAMP: return "TIMESTAMP";
    case logical::BOOL: return "BOOLEAN";
    case logical::BLOB:
        if (f.subType == subtype::MEMO) return "MEMO";
        if (f.subType == subtype::FMTMEMO) return "FMTMEMO";
        return "BLOB(" + std::to_string(f.subType) + ")";
    case logical::BYTES: case logical::VARBYTES: return "BYTES(" + std::to_string(f.size) + ")";
    default: return "BLOB";
    }
}

FieldDef fieldFromDecl(const std::string& name, const char* decl, int sqliteType) {
    FieldDef f;
    f.name = name;
    std::string d = decl ? upper(decl) : "";
    int a = 0, b = 0;
    auto sizes = [&] { std::sscanf(d.c_str() + std::min(d.find('('), d.size()), "(%d,%d", &a, &b); };
    if (d.rfind("CHAR", 0) == 0) sizes(), f.logicalType = logical::ZSTRING, f.size = a;
    else if (d == "SMALLINT") f.logicalType = logical::INT16;
    else if (d == "INTEGER") f.logicalType = logical::INT32;
    else if (d == "AUTOINC") f.logicalType = logical::INT32, f.subType = subtype::AUTOINC;
    else if (d == "BIGINT") f.logicalType = logical::INT64;
    else if (d.rfind("NUMERIC", 0) == 0) sizes(), f.logicalType = logical::FLOAT, f.size = a, f.scale = b;
    else if (d == "FLOAT") f.logicalType = logical::FLOAT;
    else if (d == "MONEY") f.logicalType = logical::FLOAT, f.subType = subtype::MONEY;
    else if (d.rfind("DECIMAL", 0) == 0) sizes(), f.logicalType = logical::BCD, f.size = a, f.scale = b;
    else if (d == "DATE") f.logicalType = logical::DATE;
    else if (d == "TIME") f.logicalType = logical::TIME;
    else if (d == "TIMESTAMP") f.logicalType = logical::TIMESTAMP;
    else if (d == "BOOLEAN") f.logicalType = logical::BOOL;
    else if (d == "MEMO") f.logicalType = logical::BLOB, f.subType = subtype::MEMO;
    else if (d == "FMTMEMO") f.logicalType = logical::BLOB, f.subType = subtype::FMTMEMO;
    else if (d.rfind("BLOB(", 0) == 0) std::sscanf(d.c_str(), "BLOB(%d", &a), f.logicalType = logical::BLOB, f.subType = a;
    else if (d.rfind("BYTES", 0) == 0) sizes(), f.logicalType = logical::BYTES, f.size = a;
    else {
        switch (sqliteType) {
        case SQLITE_INTEGER: f.logicalType = logical::INT32; break;
        case SQLITE_FLOAT: f.logicalType = logical::FLOAT; break;
        case SQLITE_BLOB: f.logicalType = logical::BLOB; break;
        default: f.logicalType = logical::ZSTRING; f.size = 255; break;
        }
    }
    f.type = fieldTypeFor(f.logicalType, f.subType);
    return f;
}

std::string dateText(const Date& d) {
    char b[16];
    std::snprintf(b, sizeof b, "%04d-%02d-%02d", d.year, d.month, d.day);
    return b;
}

void resultValue(sqlite3_context* ctx, const Value& v) {
    struct Vis {
        sqlite3_context* c;
        void operator()(std::monostate) const { sqlite3_result_null(c); }
        void operator()(bool b) const { sqlite3_result_int(c, b ? 1 : 0); }
        void operator()(std::int64_t i) const { sqlite3_result_int64(c, i); }
        void operator()(double d) const { sqlite3_result_double(c, d); }
        void operator()(const std::string& s) const { sqlite3_result_text(c, s.data(), int(s.size()), SQLITE_TRANSIENT); }
        void operator()(const Bytes& b) const { sqlite3_result_blob(c, b.data(), int(b.size()), SQLITE_TRANSIENT); }
        void operator()(const Date& d) const {
            std::string s = dateText(d);
            sqlite3_result_text(c, s.data(), int(s.size()), SQLITE_TRANSIENT);
        }
        void operator()(const Time&) const {}
        void operator()(const DateTime&) const {}
        void operator()(const Decimal& d) const { sqlite3_result_double(c, std::strtod(d.text.c_str(), nullptr)); }
    };
    if (v.is<Time>() || v.is<DateTime>()) {
        std::string s = v.asText();
        sqlite3_result_text(ctx, s.data(), int(s.size()), SQLITE_TRANSIENT);
        return;
    }
    std::visit(Vis{ctx}, v.storage());
}

// A Value from SQLite for a field of the given definition (dates arrive as text).
Value valueFor(sqlite3_value* v, const FieldDef* f) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return {};
    case SQLITE_INTEGER: {
        std::int64_t i = sqlite3_value_int64(v);
        if (f && f->logicalType == logical::BOOL) return i != 0;
        if (f && (f->logicalType == logical::FLOAT || f->logicalType == logical::BCD)) return double(i);
        return i;
    }
    case SQLITE_FLOAT: return sqlite3_value_double(v);
    case SQLITE_BLOB: {
        auto p = static_cast<const std::uint8_t*>(sqlite3_value_blob(v));
        return Bytes(p, p + sqlite3_value_bytes(v));
    }
    default: {
        std::string s(reinterpret_cast<const char*>(sqlite3_value_text(v)), std::size_t(sqlite3_value_bytes(v)));
        if (f && f->logicalType == logical::BOOL) {
            std::string u = upper(s);
            if (u == "T" || u == "TRUE" || u == "Y" || u == "1") return true;
            if (u == "F" || u == "FALSE" || u == "N" || u == "0") return false;
        }
        if (f && f->logicalType == logical::DATE) {
            Date d;
            if (std::sscanf(s.c_str(), "%d-%d-%d", &d.year, &d.month, &d.day) == 3) return d;
        }
        if (f && f->logicalType == logical::TIMESTAMP) {
            DateTime t;
            int n = std::sscanf(s.c_str(), "%d-%d-%d%*[ T]%d:%d:%d.%d", &t.date.year, &t.date.month, &t.date.day,
                                &t.time.hour, &t.time.minute, &t.time.second, &t.time.msec);
            if (n >= 3) return t;
        }
        return s;
    }
    }
}

// ---- virtual table over a table file ----------------------------------------------------

struct EqualityIndex;

struct FileVtab {
    sqlite3_vtab base{};
    LocalSql::Db* db = nullptr;
    std::string path;
    std::vector<FieldDef> fields;
    std::unique_ptr<TableFile> writer;   // open while a statement changes the table
    // Tables without soft delete (Paradox) move records when one is removed or its key changes,
    // while SQLite keeps the record numbers it read at the start of the statement: where each
    // of those records is now, filled on the first move of a statement.
    std::vector<std::int64_t> moved;
    // Equality indexes of the running execution by column (see EqualityIndex).
    std::map<int, std::shared_ptr<EqualityIndex>> equality;
};

// The current record number of the record the statement knew as rowid.
std::int64_t currentRecord(FileVtab* vt, std::int64_t rowid) {
    if (vt->moved.empty() || rowid < 0 || rowid >= std::int64_t(vt->moved.size())) return rowid;
    return vt->moved[std::size_t(rowid)];
}

// Notes that the record at from went to to (-1: removed; from -1: a new record at to).
void noteMove(FileVtab* vt, std::int64_t count, std::int64_t rowid, std::int64_t from, std::int64_t to) {
    if (from == to) return;
    if (vt->moved.empty()) {
        vt->moved.resize(std::size_t(count));
        for (std::int64_t i = 0; i < count; ++i) vt->moved[std::size_t(i)] = i;
    }
    for (auto& p : vt->moved) {
        if (p < 0) continue;
        if (from >= 0 && p > from) --p;
        if (to >= 0 && p >= to) ++p;
    }
    if (rowid >= 0 && rowid < std::int64_t(vt->moved.size())) vt->moved[std::size_t(rowid)] = to;
}

struct FileCursor {
    sqlite3_vtab_cursor base{};
    std::unique_ptr<TableFile> table;
    std::int64_t rec = 0, count = 0;
    bool soft = false;
    bool single = false;
    bool listed = false;   // returns the records of hits (an equality lookup) instead of a scan
    std::vector<std::int64_t> hits;
    std::size_t hit = 0;
};

// ---- equality index ------------------------------------------------------------------------
//
// A join "on o.CUSTNO = c.CUSTNO" looks up the inner table once per outer row. Without an index
// every lookup scans the file; so the first lookup on a column in an execution reads the table
// once into a sorted list of (key hash, record), and the lookups that follow search it. SQLite
// checks every row returned against the constraint again (the constraint is not omitted), so a
// lookup only has to return at least the records SQLite takes as equal. Keys are built so that
// values SQLite may compare as equal always meet: under column affinity a text that reads as a
// number equals that number, NOCASE ignores the case of ASCII letters, RTRIM trailing blanks,
// and an integer equals the same real. So a key is that of the number for every number and for
// a text that reads fully as one (blanks around it trimmed), rounded to 14 significant digits,
// and the trimmed, lower-cased text otherwise; a lookup of a number also tries the keys just
// above and below it, where a number rendered as text or a text read as a number may land when
// rounded another way. NULL is in no key: "= NULL" is never true.

struct EqualityIndex {
    std::uint64_t run = 0;      // the execution it was built for
    std::uint64_t writes = 0;   // Db::writes when built: a change since makes it stale
    bool complete = false;      // false: the table was too big, lookups scan it
    std::vector<std::pair<std::uint64_t, std::int64_t>> entries;   // sorted
};

std::uint64_t textHash(char tag, std::string_view s) {
    std::string k(1, tag);
    k.append(s);
    return std::hash<std::string>{}(k);
}

std::uint64_t numberKey(double d) {
    if (d == 0) d = 0;   // -0 too
    char b[64];
    auto r = std::to_chars(b, b + sizeof b, d, std::chars_format::general, 14);
    return textHash('n', std::string_view(b, std::size_t(r.ptr - b)));
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The number a text reads as in full, if any (in the C locale, whatever the program's is). It
// takes more than SQLite does (hexadecimal, "inf"), which only puts more records under a key.
std::optional<double> textNumber(std::string_view s) {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    if (s.empty() || isBlank(s.front())) return std::nullopt;
    std::string z(s);
    char* end = nullptr;
    double d = strtod_l(z.c_str(), &end, c);
    if (end != z.c_str() + z.size() || std::isnan(d)) return std::nullopt;
    return d;
}

// Adds the keys a value is looked up by: several for a number, none for NULL.
void numberKeys(double d, bool probe, std::vector<std::uint64_t>& out) {
    if (std::isnan(d)) return;   // SQLite holds NaN as NULL
    out.push_back(numberKey(d));
    if (probe && std::isfinite(d) && d != 0) {
        out.push_back(numberKey(d * (1 - 1e-14)));
        out.push_back(numberKey(d * (1 + 1e-14)));
    }
}
void textKeys(std::string_view s, bool probe, std::vector<std::uint64_t>& out) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    if (auto d = textNumber(s)) return numberKeys(*d, probe, out);
    std::string low(s);
    for (char& c : low)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    out.push_back(textHash('t', low));
}

// The keys of a field value as the table gives it to SQLite (see resultValue).
void valueKeys(const Value& v, std::vector<std::uint64_t>& out) {
    if (v.isNull()) return;
    if (v.is<bool>()) return numberKeys(v.get<bool>() ? 1 : 0, false, out);
    if (v.is<std::int64_t>()) return numberKeys(double(v.get<std::int64_t>()), false, out);
    if (v.is<double>()) return numberKeys(v.get<double>(), false, out);
    if (v.is<Decimal>()) return numberKeys(std::strtod(v.get<Decimal>().text.c_str(), nullptr), false, out);
    if (v.is<Bytes>()) {
        const Bytes& b = v.get<Bytes>();
        out.push_back(textHash('b', std::string_view(reinterpret_cast<const char*>(b.data()), b.size())));
        return;
    }
    if (v.is<Date>()) return textKeys(dateText(v.get<Date>()), false, out);
    if (v.is<std::string>()) return textKeys(v.get<std::string>(), false, out);
    textKeys(v.asText(), false, out);   // times and timestamps as text
}

// The keys a value SQLite looks up may meet.
void probeKeys(sqlite3_value* v, std::vector<std::uint64_t>& out) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return;
    case SQLITE_INTEGER: return numberKeys(double(sqlite3_value_int64(v)), true, out);
    case SQLITE_FLOAT: return numberKeys(sqlite3_value_double(v), true, out);
    case SQLITE_BLOB: {
        auto p = static_cast<const char*>(sqlite3_value_blob(v));
        out.push_back(textHash('b', std::string_view(p ? p : "", std::size_t(sqlite3_value_bytes(v)))));
        return;
    }
    default: {
        auto p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        textKeys(std::string_view(p ? p : "", p ? std::size_t(sqlite3_value_bytes(v)) : 0), true, out);
    }
    }
}

void setError(sqlite3_vtab* vt, const std::string& msg) {
    sqlite3_free(vt->zErrMsg);
    vt->zErrMsg = sqlite3_mprintf("%s", msg.c_str());
}

// Runs the body of a virtual-table callback: an engine error becomes the table's SQLite error.
template <class F>
int guarded(sqlite3_vtab* vt, F&& body) {
    try {
        return body();
    } catch (const std::exception& e) {
        setError(vt, e.what());
        return SQLITE_ERROR;
    }
}

TableFile& writerOf(FileVtab* vt) {
    if (!vt->writer) {
        TableFormat* f = formats().forPath(vt->path);
        if (!f) throw EngineError(ErrorCategory::File, errc::FileBase, {"Unknown table type of " + vt->path});
        vt->writer = f->open(vt->db->conn->fileSystem(), vt->path, vt->db->conn->fileOptions(vt->path, false, false));
    }
    return *vt->writer;
}

int fileConnect(sqlite3* h, void* aux, int argc, const char* const* argv, sqlite3_vtab** out, char** err) {
    auto* db = static_cast<LocalSql::Db*>(aux);
    if (argc < 4) {
        *err = sqlite3_mprintf("vlm_file needs a file path");
        return SQLITE_ERROR;
    }
    auto vt = std::make_unique<FileVtab>();
    vt->db = db;
    vt->path = unquote(argv[3]);
    try {
        TableFormat* f = formats().forPath(vt->path);
        if (!f) throw EngineError(ErrorCategory::File, errc::FileBase, {"Unknown table type of " + vt->path});
        vt->fields = f->open(db->conn->fileSystem(), vt->path, db->conn->fileOptions(vt->path, false, true))->fields();
    } catch (const std::exception& e) {
        *err = sqlite3_mprintf("%s", e.what());
        return SQLITE_ERROR;
    }
    std::string schema = "CREATE TABLE x(";
    for (std::size_t i = 0; i < vt->fields.size(); ++i)
        schema += (i ? ", " : "") + quoteId(vt->fields[i].name) + " " + declType(vt->fields[i]);
    schema += ")";
    int rc = sqlite3_declare_vtab(h, schema.c_str());
    if (rc != SQLITE_OK) return rc;
    db->files.insert(vt.get());
    *out = &vt.release()->base;
    return SQLITE_OK;
}

int fileDisconnect(sqlite3_vtab* v) {
    auto* vt = reinterpret_cast<FileVtab*>(v);
    vt->db->files.erase(vt);
    delete vt;
    return SQLITE_OK;
}

int fileBestIndex(sqlite3_vtab* v, sqlite3_index_info* info) {
    auto* vt = reinterpret_cast<FileVtab*>(v);
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        if (c.usable && c.iColumn == -1 && c.op == SQLITE_INDEX_CONSTRAINT_EQ) {
            info->aConstraintUsage[i].argvIndex = 1;
            info->aConstraintUsage[i].omit = 1;
            info->idxNum = 1;
            info->estimatedCost = 1;
            info->estimatedRows = 1;
            info->idxFlags = SQLITE_INDEX_SCAN_UNIQUE;
            return SQLITE_OK;
        }
    }
    // An equality on a column: a lookup in the column's equality index (idxNum 2 + column).
    // SQLite still checks the rows it returns (omit 0), so the lookup may return more.
    for (int i = 0; i < info->nConstraint && vt->db->equalityIndex; ++i) {
        const auto& c = info->aConstraint[i];
        if (c.usable && c.iColumn >= 0 && c.op == SQLITE_INDEX_CONSTRAINT_EQ) {
            info->aConstraintUsage[i].argvIndex = 1;
            info->aConstraintUsage[i].omit = 0;
            info->idxNum = 2 + c.iColumn;
            info->estimatedCost = 10;
            info->estimatedRows = 10;
            return SQLITE_OK;
        }
    }
    info->idxNum = 0;
    info->estimatedCost = 1e6;
    return SQLITE_OK;
}

int fileOpen(sqlite3_vtab* v, sqlite3_vtab_cursor** out) {
    auto* vt = reinterpret_cast<FileVtab*>(v);
    auto c = std::make_unique<FileCursor>();
    try {
        c->table = formats().forPath(vt->path)->open(vt->db->conn->fileSystem(), vt->path,
                                                      vt->db->conn->fileOptions(vt->path, false, true));
    } catch (const std::exception& e) {
        setError(v, e.what());
        return SQLITE_ERROR;
    }
    c->soft = c->table->supportsSoftDelete();
    *out = &c.release()->base;
    return SQLITE_OK;
}

int fileClose(sqlite3_vtab_cursor* c) {
    delete reinterpret_cast<FileCursor*>(c);
    return SQLITE_OK;
}

// A run of deleted records may be long: a cancel stops it (the statement then fails as cancelled).
int skipDeleted(FileCursor* c, LocalSql::Db* db) {
    while (c->rec < c->count && c->soft && c->table->isDeleted(c->rec)) {
        if (db->calls.cancelled()) return SQLITE_INTERRUPT;
        ++c->rec;
    }
    return SQLITE_OK;
}

// The equality index of the column for the running execution, built by one scan of the table
// when it is first needed; null where lookups have to scan (the table is too big, or it changed
// since it was indexed). rc: SQLITE_INTERRUPT when a cancel stopped the scan.
std::shared_ptr<EqualityIndex> equalityIndexOf(FileVtab* vt, FileCursor* c, int col, int& rc) {
    LocalSql::Db* db = vt->db;
    auto& slot = vt->equality[col];
    if (!slot || slot->run != db->runs) {
        auto idx = std::make_shared<EqualityIndex>();
        idx->run = db->runs;
        idx->writes = db->writes;
        std::int64_t n = c->table->recordCount();
        if (n <= db->equalityIndexRows) {
            idx->entries.reserve(std::size_t(n));
            std::vector<std::uint64_t> keys;
            for (std::int64_t r = 0; r < n; ++r) {
                if ((r & 1023) == 0 && db->calls.cancelled()) {
                    rc = SQLITE_INTERRUPT;
                    return nullptr;
                }
                if (c->soft && c->table->isDeleted(r)) continue;
                keys.clear();
                valueKeys(c->table->readField(r, col), keys);
                for (auto k : keys) idx->entries.emplace_back(k, r);
            }
            std::sort(idx->entries.begin(), idx->entries.end());
            idx->complete = true;
        }
        slot = std::move(idx);
    }
    if (!slot->complete || slot->writes != db->writes) return nullptr;
    return slot;
}

int fileFilter(sqlite3_vtab_cursor* cur, int idxNum, const char*, int argc, sqlite3_value** argv) {
    auto* c = reinterpret_cast<FileCursor*>(cur);
    return guarded(cur->pVtab, [&] {
        c->count = c->table->recordCount();
        c->single = false;
        c->listed = false;
        if (idxNum >= 2 && argc == 1 && idxNum - 2 < int(reinterpret_cast<FileVtab*>(cur->pVtab)->fields.size())) {
            int rc = SQLITE_OK;
            auto idx = equalityIndexOf(reinterpret_cast<FileVtab*>(cur->pVtab), c, idxNum - 2, rc);
            if (rc != SQLITE_OK) return rc;
            if (idx) {
                std::vector<std::uint64_t> keys;
                probeKeys(argv[0], keys);
                c->hits.clear();
                for (auto k : keys) {
                    auto from = std::lower_bound(idx->entries.begin(), idx->entries.end(), std::pair(k, std::int64_t(-1)));
                    for (; from != idx->entries.end() && from->first == k; ++from) c->hits.push_back(from->second);
                }
                if (keys.size() > 1) {
                    std::sort(c->hits.begin(), c->hits.end());
                    c->hits.erase(std::unique(c->hits.begin(), c->hits.end()), c->hits.end());
                }
                c->listed = true;
                c->hit = 0;
                c->rec = c->hits.empty() ? c->count : c->hits[0];
                return SQLITE_OK;
            }
        }
        if (idxNum == 1 && argc == 1) {
            std::int64_t r = sqlite3_value_int64(argv[0]);
            c->single = true;
            if (r < 0 || r >= c->count) c->rec = c->count;
            else c->rec = r, c->count = r + 1;
        } else {
            c->rec = 0;
        }
        return skipDeleted(c, reinterpret_cast<FileVtab*>(cur->pVtab)->db);
    });
}

int fileNext(sqlite3_vtab_cursor* cur) {
    auto* c = reinterpret_cast<FileCursor*>(cur);
    LocalSql::Db* db = reinterpret_cast<FileVtab*>(cur->pVtab)->db;
    if (db->calls.cancelled()) return SQLITE_INTERRUPT;   // every row: a scan inside a join stops too
    if (c->listed) {
        ++c->hit;
        c->rec = c->hit < c->hits.size() ? c->hits[c->hit] : c->count;
        return SQLITE_OK;
    }
    ++c->rec;
    return guarded(cur->pVtab, [&] { return skipDeleted(c, db); });
}

int fileEof(sqlite3_vtab_cursor* cur) {
    auto* c = reinterpret_cast<FileCursor*>(cur);
    return c->rec >= c->count;
}

int fileColumn(sqlite3_vtab_cursor* cur, sqlite3_context* ctx, int col) {
    auto* c = reinterpret_cast<FileCursor*>(cur);
    return guarded(cur->pVtab, [&] {
        resultValue(ctx, c->table->readField(c->rec, col));
        return SQLITE_OK;
    });
}

int fileRowid(sqlite3_vtab_cursor* cur, sqlite3_int64* id) {
    *id = reinterpret_cast<FileCursor*>(cur)->rec;
    return SQLITE_OK;
}

int fileUpdate(sqlite3_vtab* v, int argc, sqlite3_value** argv, sqlite3_int64* rowid) {
    auto* vt = reinterpret_cast<FileVtab*>(v);
    ++vt->db->writes;   // the equality indexes built so far no longer hold
    return guarded(v, [&] {
        TableFile& t = writerOf(vt);
        bool shifts = !t.supportsSoftDelete();
        if (argc == 1) {
            std::int64_t rowid = sqlite3_value_int64(argv[0]);
            std::int64_t count = t.recordCount();
            std::int64_t at = currentRecord(vt, rowid);
            t.deleteRecord(at);
            if (shifts) noteMove(vt, count, rowid, at, -1);
            return SQLITE_OK;
        }
        std::vector<Value> vals;
        for (std::size_t i = 0; i < vt->fields.size(); ++i) vals.push_back(valueFor(argv[2 + i], &vt->fields[i]));
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
            std::int64_t count = t.recordCount();
            *rowid = t.appendRecord(vals);
            if (shifts && *rowid != count) noteMove(vt, count, -1, -1, *rowid);
        } else {
            std::int64_t oldId = sqlite3_value_int64(argv[0]), newId = sqlite3_value_int64(argv[1]);
            if (oldId != newId) {
                setError(v, "The record number of a local table cannot be changed");
                return SQLITE_CONSTRAINT;
            }
            std::int64_t count = t.recordCount();
            std::int64_t at = currentRecord(vt, oldId);
            std::int64_t now = t.updateRecord(at, vals);
            if (shifts) noteMove(vt, count, oldId, at, now);
        }
        return SQLITE_OK;
    });
}

int fileBegin(sqlite3_vtab* v) {
    reinterpret_cast<FileVtab*>(v)->moved.clear();
    return SQLITE_OK;
}
int fileSync(sqlite3_vtab* v) {
    auto* vt = reinterpret_cast<FileVtab*>(v);
    return guarded(v, [&] {
        if (vt->writer) vt->writer->flush();
        return SQLITE_OK;
    });
}
int fileCommit(sqlite3_vtab* v) {
    auto* vt = reinterpret_cast<FileVtab*>(v);
    try {
        vt->moved.clear();
        vt->writer.reset();   // flushes and rebuilds the indexes
    } catch (...) {
    }
    return SQLITE_OK;
}

sqlite3_module fileModule() {
    sqlite3_module m{};
    m.iVersion = 1;
    m.xCreate = fileConnect;
    m.xConnect = fileConnect;
    m.xBestIndex = fileBestIndex;
    m.xDisconnect = fileDisconnect;
    m.xDestroy = fileDisconnect;
    m.xOpen = fileOpen;
    m.xClose = fileClose;
    m.xFilter = fileFilter;
    m.xNext = fileNext;
    m.xEof = fileEof;
    m.xColumn = fileColumn;
    m.xRowid = fileRowid;
    m.xUpdate = fileUpdate;
    m.xBegin = fileBegin;
    m.xSync = fileSync;
    m.xCommit = fileCommit;
    m.xRollback = fileCommit;
    return m;
}

// ---- virtual table over a foreign database's table -------------------------------------
//
// A foreign table is read once per execution of a statement, however often the statement scans
// it: a join's inner loop rescans its table for every outer row, a correlated subquery scans it
// per row of its outer query, a self-join scans it twice at once. A server table may be a slow
// view, and running its query again per scan multiplies the server's work. So the scans of one
// execution share one read (ForeignScan): the cursor opened to learn the columns, whose rows
// are kept for the scans that follow where the statement's program may scan the table again
// (rescannedForeign), up to Db::foreignKeepBytes; beyond that, and for a single scan, the read
// holds only what its running scans still need, and an unforeseen scan reads the table again.

struct ForeignCursor;

struct ForeignScan {
    std::unique_ptr<Cursor> source;
    bool more = true;
    std::deque<std::vector<Row>> blocks;   // the blocks read, blocks[0] being block number first
    std::size_t first = 0;
    std::size_t bytes = 0;
    bool keeping = true;   // every block read is still held: a new scan may start on it
    std::vector<Row> spare;   // a block no scan needs any more, whose storage is read into again
    std::uint64_t run = 0;                 // the execution it reads for
    std::set<ForeignCursor*> readers;
};

struct ForeignVtab {
    sqlite3_vtab base{};
    LocalSql::Db* db = nullptr;
    std::string name;   // of the virtual table, upper case
    std::string alias, table;
    // The running statement may scan the table more than once: a read keeps its rows.
    bool rescanned = true;
    std::vector<FieldDef> fields;
    // The cursor opened to learn the columns, for the first scan of the next execution.
    std::unique_ptr<Cursor> pending;
    std::uint64_t pendingRun = 0;   // db->runs when it was opened
    std::shared_ptr<ForeignScan> scan;   // the read of the running execution
};

struct ForeignCursor {
    sqlite3_vtab_cursor base{};
    std::shared_ptr<ForeignScan> scan;
    std::size_t block = 0, at = 0;   // the row at hand: block number and row in it
    std::int64_t rowid = 0;

    ~ForeignCursor() { detach(); }
    void detach() {
        if (scan) scan->readers.erase(this);
        scan.reset();
    }
    bool eof() const { return !scan || block - scan->first >= scan->blocks.size(); }
    const Row& row() const { return scan->blocks[block - scan->first][at]; }
};

std::size_t rowBytes(const Row& r) {
    std::size_t n = sizeof(Row) + r.values.capacity() * sizeof(Value);
    for (const auto& v : r.values) {
        if (v.is<std::string>()) n += v.get<std::string>().capacity();
        else if (v.is<Bytes>()) n += v.get<Bytes>().size();
        else if (v.is<Decimal>()) n += v.get<Decimal>().text.capacity();
    }
    return n;
}

// The statement ran to its end (or gave up): what its foreign tables hold and the equality
// indexes of its table files are no longer needed.
void releaseKeptRows(LocalSql::Db* db) {
    for (ForeignVtab* vt : db->foreign) {
        vt->pending.reset();
        vt->scan.reset();   // running scans keep theirs
    }
    for (FileVtab* vt : db->files) vt->equality.clear();   // cursors keep their hits
}

std::shared_ptr<ForeignTableResolver> resolverOf(LocalSql::Db* db) { return db->resolver ? *db->resolver : nullptr; }

int foreignConnect(sqlite3* h, void* aux, int argc, const char* const* argv, sqlite3_vtab** out, char** err) {
    auto* db = static_cast<LocalSql::Db*>(aux);
    if (argc < 5) {
        *err = sqlite3_mprintf("vlm_foreign needs an alias and a table");
        return SQLITE_ERROR;
    }
    auto vt = std::make_unique<ForeignVtab>();
    vt->db = db;
    vt->name = upper(argv[2]);
    vt->alias = unquote(argv[3]);
    vt->table = unquote(argv[4]);
    try {
        auto r = resolverOf(db);
        if (!r) throw EngineError(ErrorCategory::Usage, errc::NotSupported, {"No engine session resolves :" + vt->alias + ":" + vt->table});
        // The columns are those of the rows the scan returns: a server may type a column by
        // the values it holds (SQLite's expressions), which no description without rows gives.
        vt->pending = r->open(vt->alias, vt->table);
        vt->pendingRun = db->runs;
        vt->fields = vt->pending->fields();
    } catch (const std::exception& e) {
        *err = sqlite3_mprintf("%s", e.what());
        return SQLITE_ERROR;
    }
    std::string schema = "CREATE TABLE x(";
    for (std::size_t i = 0; i < vt->fields.size(); ++i)
        schema += (i ? ", " : "") + quoteId(vt->fields[i].name) + " " + declType(vt->fields[i]);
    schema += ")";
    int rc = sqlite3_declare_vtab(h, schema.c_str());
    if (rc != SQLITE_OK) return rc;
    db->foreign.insert(vt.get());
    *out = &vt.release()->base;
    return SQLITE_OK;
}

int foreignDisconnect(sqlite3_vtab* v) {
    auto* vt = reinterpret_cast<ForeignVtab*>(v);
    vt->db->foreign.erase(vt);
    delete vt;
    return SQLITE_OK;
}
int foreignBestIndex(sqlite3_vtab*, sqlite3_index_info* info) {
    info->estimatedCost = 1e6;
    return SQLITE_OK;
}
int foreignOpen(sqlite3_vtab*, sqlite3_vtab_cursor** out) {
    *out = &(new ForeignCursor)->base;
    return SQLITE_OK;
}
int foreignClose(sqlite3_vtab_cursor* c) {
    delete reinterpret_cast<ForeignCursor*>(c);
    return SQLITE_OK;
}
// Brings the cursor to a row, reading the next block when it is the first to need it, or to
// the end of the table.
int foreignFill(ForeignCursor* c, LocalSql::Db* db) {
    ForeignScan& s = *c->scan;
    for (;;) {
        std::size_t i = c->block - s.first;
        if (i < s.blocks.size()) {
            if (c->at < s.blocks[i].size()) return SQLITE_OK;
            ++c->block;
            c->at = 0;
            continue;
        }
        if (!s.more) return SQLITE_OK;
        if (db->calls.cancelled()) return SQLITE_INTERRUPT;
        if (!s.keeping) {   // only what the running scans have still to read
            std::size_t oldest = c->block;
            for (const ForeignCursor* r : s.readers) oldest = std::min(oldest, r->block);
            for (; s.first < oldest; ++s.first) {
                s.spare = std::move(s.blocks.front());   // its storage serves the next block
                s.blocks.pop_front();
            }
        }
        std::vector<Row> rows = std::move(s.spare);
        s.spare = {};
        s.more = s.keeping ? s.source->fetch(512, rows) : s.source->fetchInto(512, rows);
        if (!s.more) s.source.reset();
        if (s.keeping) {
            for (const auto& r : rows) s.bytes += rowBytes(r);
            s.keeping = s.bytes <= db->foreignKeepBytes;
        }
        s.blocks.push_back(std::move(rows));
    }
}
int foreignFilter(sqlite3_vtab_cursor* cur, int, const char*, int, sqlite3_value**) {
    auto* c = reinterpret_cast<ForeignCursor*>(cur);
    auto* vt = reinterpret_cast<ForeignVtab*>(cur->pVtab);
    return guarded(cur->pVtab, [&] {
        c->detach();
        c->block = c->at = 0;
        c->rowid = 0;
        LocalSql::Db* db = vt->db;
        if (!vt->scan || vt->scan->run != db->runs || !vt->scan->keeping) {
            auto s = std::make_shared<ForeignScan>();
            s->run = db->runs;
            s->keeping = vt->rescanned;
            if (vt->pending && vt->pendingRun + 1 == db->runs) s->source = std::move(vt->pending);
            else s->source = resolverOf(db)->open(vt->alias, vt->table);
            vt->pending.reset();
            vt->scan = std::move(s);
        }
        c->scan = vt->scan;
        c->scan->readers.insert(c);
        return foreignFill(c, db);
    });
}
int foreignNext(sqlite3_vtab_cursor* cur) {
    auto* c = reinterpret_cast<ForeignCursor*>(cur);
    LocalSql::Db* db = reinterpret_cast<ForeignVtab*>(cur->pVtab)->db;
    if (db->calls.cancelled()) return SQLITE_INTERRUPT;
    ++c->at;
    ++c->rowid;
    return guarded(cur->pVtab, [&] { return foreignFill(c, db); });
}
int foreignEof(sqlite3_vtab_cursor* cur) {
    return reinterpret_cast<ForeignCursor*>(cur)->eof();
}
int foreignColumn(sqlite3_vtab_cursor* cur, sqlite3_context* ctx, int col) {
    resultValue(ctx, reinterpret_cast<ForeignCursor*>(cur)->row().values.at(std::size_t(col)));
    return SQLITE_OK;
}
int foreignRowid(sqlite3_vtab_cursor* cur, sqlite3_int64* id) {
    *id = reinterpret_cast<ForeignCursor*>(cur)->rowid;
    return SQLITE_OK;
}

sqlite3_module foreignModule() {
    sqlite3_module m{};
    m.xCreate = foreignConnect;
    m.xConnect = foreignConnect;
    m.xBestIndex = foreignBestIndex;
    m.xDisconnect = foreignDisconnect;
    m.xDestroy = foreignDisconnect;
    m.xOpen = foreignOpen;
    m.xClose = foreignClose;
    m.xFilter = foreignFilter;
    m.xNext = foreignNext;
    m.xEof = foreignEof;
    m.xColumn = foreignColumn;
    m.xRowid = foreignRowid;
    return m;
}

const sqlite3_module kFileModule = fileModule();
const sqlite3_module kForeignModule = foreignModule();


// ---- statements ---------------------------------------------------------------------------

class SqlCursor : public Cursor {
public:
    SqlCursor(std::shared_ptr<LocalSql::Db> db, sqlite3_stmt* st, int firstRc) : db_(std::move(db)), st_(st), rc_(firstRc) {
        int n = sqlite3_column_count(st_);
        for (int i = 0; i < n; ++i)
            fields_.push_back(fieldFromDecl(sqlite3_column_name(st_, i), sqlite3_column_decltype(st_, i),
                                            rc_ == SQLITE_ROW ? sqlite3_column_type(st_, i) : SQLITE_TEXT));
    }
    ~SqlCursor() override {
        sqlite3_finalize(st_);
        if (rc_ == SQLITE_ROW) releaseKeptRows(db_.get());
    }
    const std::vector<FieldDef>& fields() const override { return fields_; }
    bool fetch(std::size_t maxRows, std::vector<Row>& out) override {
        for (std::size_t k = 0; k < maxRows && rc_ == SQLITE_ROW; ++k) {
            Row r;
            for (int i = 0; i < int(fields_.size()); ++i)
                r.values.push_back(valueFor(sqlite3_column_value(st_, i), &fields_[std::size_t(i)]));
            r.key = Value(std::int64_t(n_++));
            out.push_back(std::move(r));
            RunningCalls::Scope running(db_->calls, db_->h);
            rc_ = sqlite3_step(st_);
            if (rc_ != SQLITE_ROW) releaseKeptRows(db_.get());
        }
        if (rc_ != SQLITE_ROW && rc_ != SQLITE_DONE) sqlError(db_->h, "", db_->calls.cancelled());
        return rc_ == SQLITE_ROW;
    }

private:
    std::shared_ptr<LocalSql::Db> db_;
    sqlite3_stmt* st_;
    int rc_;
    std::int64_t n_ = 0;
    std::vector<FieldDef> fields_;
};

// The foreign tables (names as ForeignVtab::name) that sql may scan more than once, read from
// its program: a table opened twice (a self-join), or whose scan starts inside a loop (a join's
// inner loop, a subquery run per row) or inside a subroutine. Every foreign table when the
// program cannot be read.
std::set<std::string> rescannedForeign(LocalSql::Db* db, const std::string& sql) {
    std::set<std::string> all;
    for (const ForeignVtab* vt : db->foreign) all.insert(vt->name);
    sqlite3_stmt* st = nullptr;
    if (all.empty() || sqlite3_prepare_v2(db->h, ("EXPLAIN " + sql).c_str(), -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return all;
    }
    struct Op {
        std::string code;
        int p1, p2;
        std::string p4;
    };
    std::vector<Op> ops;
    while (sqlite3_step(st) == SQLITE_ROW) {
        auto text = [&](int i) {
            auto t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
            return std::string(t ? t : "");
        };
        ops.push_back({text(1), sqlite3_column_int(st, 2), sqlite3_column_int(st, 3), text(5)});
    }
    sqlite3_finalize(st);
    // The program proper runs from 1 to where Init jumps (the set-up that comes back to 1).
    if (ops.empty() || ops[0].code != "Init") return all;
    const int end = std::min(ops[0].p2, int(ops.size()));
    std::map<int, const ForeignVtab*> cursors;   // cursor number -> foreign table
    std::map<const ForeignVtab*, int> scans;
    std::set<std::string> out;
    for (int a = 1; a < end; ++a) {
        const Op& op = ops[std::size_t(a)];
        if (op.code == "VOpen" && op.p4.rfind("vtab:", 0) == 0) {
            auto p = reinterpret_cast<ForeignVtab*>(std::uintptr_t(std::strtoull(op.p4.c_str() + 5, nullptr, 16)));
            if (db->foreign.count(p)) cursors[op.p1] = p;
            continue;
        }
        if (op.code != "VFilter" || !cursors.count(op.p1)) continue;
        const ForeignVtab* vt = cursors[op.p1];
        bool again = ++scans[vt] > 1;
        for (int b = 1; b < end && !again; ++b) {
            const Op& j = ops[std::size_t(b)];
            bool loops = j.code == "Next" || j.code == "Prev" || j.code == "VNext" || j.code == "SorterNext" ||
                         j.code == "Goto";
            again = (loops && b > a && j.p2 <= a) || (j.code == "Gosub" && j.p2 <= a && b != a);
        }
        if (again) out.insert(vt->name);
    }
    return out;
}

class SqlStatement : public Statement {
public:
    SqlStatement(std::shared_ptr<LocalSql::Db> db, std::string sql) : db_(std::move(db)), sql_(std::move(sql)) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_->h, sql_.c_str(), -1, &st, nullptr) != SQLITE_OK) sqlError(db_->h, "");
        params_ = std::size_t(sqlite3_bind_parameter_count(st));
        sqlite3_finalize(st);
        rescanned_ = rescannedForeign(db_.get(), sql_);
    }
    void bind(std::size_t index, const Value& value, FieldType) override {
        if (binds_.size() <= index) binds_.resize(index + 1);
        binds_[index] = value;
    }
    std::unique_ptr<Cursor> execute() override {
        RunningCalls::Scope running(db_->calls, db_->h);
        ++db_->runs;
        for (ForeignVtab* vt : db_->foreign) vt->rescanned = rescanned_.count(vt->name) > 0;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_->h, sql_.c_str(), -1, &st, nullptr) != SQLITE_OK) sqlError(db_->h, "");
        for (std::size_t i = 0; i < binds_.size(); ++i) bindOne(st, int(i + 1), binds_[i]);
        int rc = sqlite3_step(st);
        if (rc != SQLITE_ROW) releaseKeptRows(db_.get());
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            sqlite3_finalize(st);
            sqlError(db_->h, "", db_->calls.cancelled());
        }
        if (sqlite3_column_count(st) == 0) {
            while (rc == SQLITE_ROW) rc = sqlite3_step(st);
            releaseKeptRows(db_.get());
            if (rc != SQLITE_DONE) {   // a failure after the first row is no success either
                sqlite3_finalize(st);
                sqlError(db_->h, "", db_->calls.cancelled());
            }
            affected_ = sqlite3_changes(db_->h);
            sqlite3_finalize(st);
            return nullptr;
        }
        affected_ = 0;
        return std::make_unique<SqlCursor>(db_, st, rc);
    }
    std::int64_t rowsAffected() const override { return affected_; }

private:
    static void bindOne(sqlite3_stmt* st, int i, const Value& v) {
        if (v.isNull()) sqlite3_bind_null(st, i);
        else if (v.is<bool>()) sqlite3_bind_int(st, i, v.get<bool>());
        else if (v.is<std::int64_t>()) sqlite3_bind_int64(st, i, v.get<std::int64_t>());
        else if (v.is<double>()) sqlite3_bind_double(st, i, v.get<double>());
        else if (v.is<Bytes>()) sqlite3_bind_blob(st, i, v.get<Bytes>().data(), int(v.get<Bytes>().size()), SQLITE_TRANSIENT);
        else {
            std::string s = v.is<Date>() ? dateText(v.get<Date>()) : v.asText();
            sqlite3_bind_text(st, i, s.data(), int(s.size()), SQLITE_TRANSIENT);
        }
    }
    std::shared_ptr<LocalSql::Db> db_;
    std::string sql_;
    std::size_t params_ = 0;
    std::vector<Value> binds_;
    std::int64_t affected_ = 0;
    std::set<std::string> rescanned_;   // of the foreign tables
};

class DdlRun : public Statement {
public:
    DdlRun(DirConnection& c, DdlStatement d) : c_(c), d_(std::move(d)) {}
    void bind(std::size_t, const Value&, FieldType) override {}
    std::unique_ptr<Cursor> execute() override {
        switch (d_.kind) {
        case DdlStatement::CreateTable: c_.createTable(d_.table, d_.fields, d_.indexes); break;
        case DdlStatement::CreateIndex: c_.createIndex(d_.table, d_.indexes.front()); break;
        case DdlStatement::DropIndex: c_.dropIndex(d_.table, d_.index); break;
        case DdlStatement::AlterTable: c_.alterTable(d_.table, d_.fields, d_.dropColumns); break;
        case DdlStatement::DropTable: c_.dropTable(d_.table); break;
        }
        return nullptr;
    }
    std::int64_t rowsAffected() const override { return 0; }

private:
    DirConnection& c_;
    DdlStatement d_;
};

}  // namespace

namespace {

bool identStart(unsigned char c) { return std::isalpha(c) || c == '_' || c == '$' || c >= 0x80; }
bool identChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80; }

// Calls f(text, isQuotedIdentifier, begin, end) for every identifier token outside literals
// and comments.
template <class F>
void scanIdentifiers(const std::string& s, F f) {
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '\'') {
            std::size_t j = i + 1;
            while (j < s.size() && !(s[j] == '\'' && (j + 1 >= s.size() || s[j + 1] != '\''))) j += s[j] == '\'' ? 2 : 1;
            i = j + 1;
        } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
            while (i < s.size() && s[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            auto e = s.find("*/", i + 2);
            i = e == std::string::npos ? s.size() : e + 2;
        } else if (c == '"') {
            std::string text;
            std::size_t j = i + 1;
            while (j < s.size()) {
                if (s[j] == '"') {
                    if (j + 1 < s.size() && s[j + 1] == '"') { text += '"'; j += 2; continue; }
                    break;
                }
                text += s[j++];
            }
            f(text, true, i, std::min(j + 1, s.size()));
            i = j + 1;
        } else if (identStart(c)) {
            std::size_t j = i;
            while (j < s.size() && identChar(static_cast<unsigned char>(s[j]))) ++j;
            f(s.substr(i, j - i), false, i, j);
            i = j;
        } else {
            ++i;
        }
    }
}

}  // namespace

LocalSql::LocalSql(DirConnection& conn) : conn_(conn), db_(std::make_shared<Db>()) {
    db_->conn = &conn;
    db_->resolver = &conn.resolver_;
    if (sqlite3_open_v2(":memory:", &db_->h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        throw EngineError(ErrorCategory::Connect, errc::ConnectBase, {"Cannot start the local SQL engine"});
    sqlite3_create_module(db_->h, "vlm_file", &kFileModule, db_.get());
    sqlite3_create_module(db_->h, "vlm_foreign", &kForeignModule, db_.get());
}

LocalSql::~LocalSql() {
    db_->conn = nullptr;
    db_->resolver = nullptr;
}

void LocalSql::setForeignKeepBytes(std::size_t bytes) { db_->foreignKeepBytes = bytes; }

void LocalSql::setEqualityIndex(bool on, std::int64_t maxRows) {
    db_->equalityIndex = on;
    db_->equalityIndexRows = maxRows;
}

void LocalSql::invalidate() {
    for (const auto& t : db_->tables) {
        std::string sql = "DROP TABLE IF EXISTS temp." + quoteId(t);
        sqlite3_exec(db_->h, sql.c_str(), nullptr, nullptr, nullptr);
    }
    db_->tables.clear();
}

std::string LocalSql::quoteTableNames(const std::string& sql) const {
    std::string out;
    std::size_t last = 0;
    std::string prevWord;
    std::size_t prevBegin = 0, prevEnd = 0;
    bool prevBare = false;
    scanIdentifiers(sql, [&](const std::string& text, bool quoted, std::size_t b, std::size_t e) {
        // NAME . EXT with a table extension and nothing but the dot between them.
        if (!quoted && prevBare && prevEnd < b && sql.substr(prevEnd, b - prevEnd) == "." &&
            (prevBegin == 0 || sql[prevBegin - 1] != '.') && (e >= sql.size() || sql[e] != '.') &&
            formats().forExtension(text) && prevBegin >= last) {
            out += sql.substr(last, prevBegin - last);
            out += quoteId(prevWord + "." + text);
            last = e;
            prevBare = false;
            return;
        }
        prevWord = text;
        prevBegin = b;
        prevEnd = e;
        prevBare = !quoted;
    });
    out += sql.substr(last);
    return out;
}

void LocalSql::sync(const std::string& sql) {
    auto make = [&](const std::string& name, const std::string& module, const std::string& args) {
        std::string key = upper(name);
        if (db_->tables.count(key)) return;
        std::string stmt = "CREATE VIRTUAL TABLE temp." + quoteId(name) + " USING " + module + "(" + args + ")";
        // A foreign table is opened here to learn its columns: a cancel may meet that read.
        if (sqlite3_exec(db_->h, stmt.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            std::string msg = sqlite3_errmsg(db_->h);
            if (db_->calls.cancelled())
                throw EngineError(ErrorCategory::Cancelled, errc::CancelledBase, {"Cancelled by the user", msg});
            throw EngineError(ErrorCategory::Sql, errc::SqlBase, {msg});
        }
        if (db_->calls.cancelled())
            throw EngineError(ErrorCategory::Cancelled, errc::CancelledBase, {"Cancelled by the user"});
        db_->tables.insert(key);
    };
    // Names the text refers to: listed tables, bare names, ":ALIAS:TABLE", quoted paths.
    std::set<std::string> wanted;
    scanIdentifiers(sql, [&](const std::string& text, bool, std::size_t, std::size_t) { wanted.insert(upper(text)); });
    if (!conn_.directory().empty()) {
        std::map<std::string, std::vector<std::string>> byBase;
        for (const auto& e : conn_.tables(false)) {
            std::string base = e.name.substr(0, e.name.size() - e.extension.size() - 1);
            byBase[upper(base)].push_back(e.fileName);
            if (wanted.count(upper(e.name))) make(e.name, "vlm_file", quoteLit(e.fileName));
        }
        for (const auto& [base, files] : byBase)
            if (files.size() == 1 && wanted.count(base)) make(base, "vlm_file", quoteLit(files.front()));
    }
    for (const auto& w : wanted) {
        if (db_->tables.count(w)) continue;
        if (w.size() > 2 && w[0] == ':') {
            auto second = w.find(':', 1);
            if (second == std::string::npos) continue;
            // Keep the spelling of the text for the foreign names.
            std::string orig;
            scanIdentifiers(sql, [&](const std::string& t, bool, std::size_t, std::size_t) { if (upper(t) == w) orig = t; });
            make(orig, "vlm_foreign", quoteLit(orig.substr(1, second - 1)) + ", " + quoteLit(orig.substr(second + 1)));
        } else if (w.find('/') != std::string::npos && formats().forPath(w)) {
            std::string orig;
            scanIdentifiers(sql, [&](const std::string& t, bool q, std::size_t, std::size_t) { if (q && upper(t) == w) orig = t; });
            if (!orig.empty() && conn_.fileSystem().exists(orig)) make(orig, "vlm_file", quoteLit(orig));
        }
    }
}

void LocalSql::cancelRunning() {
    // Also the databases the statement reads through the resolver: a server's fetch of a big or
    // slow table runs inside one step of the statement.
    db_->calls.cancel([this](void* h) {
        sqlite3_interrupt(static_cast<sqlite3*>(h));
        if (auto r = resolverOf(db_.get())) r->cancelRunning();
    });
}

std::unique_ptr<Statement> LocalSql::prepare(const std::string& text) {
    std::string sql = quoteTableNames(text);
    if (auto ddl = parseLocalDdl(sql)) {
        invalidate();
        return std::make_unique<DdlRun>(conn_, std::move(*ddl));
    }
    // A statement may run while the directory changes: refresh the virtual tables first. Making
    // them reads the foreign tables' columns, which a cancel stops like the statement itself.
    RunningCalls::Scope running(db_->calls, db_->h);
    invalidate();
    sync(sql);
    return std::make_unique<SqlStatement>(db_, sql);
}

}  // namespace vlm::engine::local
