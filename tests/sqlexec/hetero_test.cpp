// The script window, offscreen, with "Enable heterogeneous join": a background query that
// joins dBase files and PostgreSQL tables through the engine's local SQL stops on Cancel, and
// the window and every connection it read run the next statement. Also "Exec Query As Exe":
// what the window hands to the started query runner.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "datawin/commands.h"
#include "datawin/formviews.h"
#include "engine/database.h"
#include "engine/error.h"
#include "engine/query.h"
#include "engine/registry.h"
#include "engine/session.h"
#include "fixtures/servers.h"
#include "panels/panelcontroller.h"
#include "panels/recordingprompts.h"
#include "panels/shellhooks.h"
#include "qrun/qrunlaunch.h"
#include "shell/commandids.h"
#include "shell/formmain.h"
#include "sqlexec/commands.h"
#include "sqlexec/formscript.h"
#include "sqlexec/scriptwindowsetup.h"

using namespace vlm;
using namespace vlm::sqlexec;
namespace fs = std::filesystem;

namespace {

void pgExec(const std::string& port, const std::vector<std::string>& sql) {
    auto c = engine::DriverRegistry::standard().create("POSTGRESQL")->connect(
        {"127.0.0.1:" + port + "/vlmtest", {{"USER NAME", "pgtest"}}}, engine::nullTracer());
    for (const auto& s : sql) c->prepare(s)->execute();
}

void localExec(const std::string& dir, const std::string& sql) {
    engine::Query q;
    q.setDatabaseName(dir);
    q.setSql(sql);
    q.execSql();
}

// A directory of dBase tables (the right panel), an SQLite alias LITE (the left panel, where
// the window is opened), and two aliases of the PostgreSQL test server: PGP, which the test
// keeps open in the session so that the local SQL borrows its connection, and PGO, for which
// the local SQL opens a connection of its own.
class HeteroWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        pgPort = test::serverPort("VLM_PG_STATE");
        if (pgPort.empty()) return;
        schema = "hx_" + std::to_string(::getpid());
        pgExec(pgPort, {"DROP SCHEMA IF EXISTS " + schema + " CASCADE", "CREATE SCHEMA " + schema,
                        // a table that takes a minute to read
                        "CREATE VIEW " + schema + ".slow AS SELECT 1 AS id FROM (SELECT pg_sleep(60)) s",
                        "CREATE TABLE " + schema + ".quick (id integer)",
                        "INSERT INTO " + schema + ".quick VALUES (1), (2), (3)"});
    }
    static void TearDownTestSuite() {
        if (pgPort.empty()) return;
        try {
            pgExec(pgPort, {"DROP SCHEMA IF EXISTS " + schema + " CASCADE"});
        } catch (const engine::EngineError&) {
            // Cleaning up only: the schema goes with the test cluster.
        }
    }

    void SetUp() override {
        ASSERT_FALSE(pgPort.empty()) << "the PostgreSQL test server is needed";
        base_ = fs::temp_directory_path() / ("vlm-sqlexec-hetero-" + std::to_string(::getpid()));
        fs::remove_all(base_);
        fs::create_directories(base_ / "bin");
        fs::create_directories(base_ / "data");
        dir_ = (base_ / "bin").string() + "/";
        data_ = (base_ / "data").string();
        std::ofstream(dir_ + "VLMSQLC.DIC") << "SELECT\nFROM\n";
        std::ofstream(dir_ + "VLMSQLF.DIC") << "COUNT\n";
        std::ofstream(dir_ + "VLMPLSQL.DIC") << "BEGIN\n";
        const std::string pg = "TYPE=POSTGRESQL\nSERVER NAME=127.0.0.1\nPORT=" + pgPort +
                               "\nDATABASE NAME=vlmtest\nUSER NAME=pgtest\n";
        std::ofstream(base_ / "IDAPI32.CFG") << "[\\DATABASES\\LITE\\DB INFO]\nTYPE=SQLITE\nSERVER NAME="
                                             << (base_ / "lite.sqlite").string() << "\n"
                                             << "[\\DATABASES\\PGP\\DB INFO]\n" << pg
                                             << "[\\DATABASES\\PGO\\DB INFO]\n" << pg;
        engine::Session::defaultSession().loadConfig((base_ / "IDAPI32.CFG").string());
        localExec("LITE", "create table PARTS (PARTNO integer)");
        localExec(data_, "create table \"NUMS.DBF\" (N NUMERIC(6,0))");
        localExec(data_, "insert into \"NUMS.DBF\" select x from (with recursive c(x) as "
                         "(select 1 union all select x + 1 from c where x < 2000) select x from c)");
        // The left panel logs in with a password holding a blank; the right one as someone else.
        std::ofstream(dir_ + "VLM32.INI") << "[DATABASE NAMES]\nLEFTDATABASE=LITE\nRIGHTDATABASE=" << data_
                                          << "\n[DATABASE LOGINS]\nLEFTUSERNAME=ALICE\nLEFTUSERPASSWORD=se cret"
                                          << "\nRIGHTUSERNAME=BOB\nRIGHTUSERPASSWORD=other\n[SETUP]\nLANGUAGE=2\n";
        prompts_ = std::make_shared<RecordingPrompts>();
        ASSERT_NO_FATAL_FAILURE(setup_.open(base_, dir_, prompts_));
        form_ = setup_.form;
        panels_ = setup_.panels;
        w_ = setup_.window;
    }
    void TearDown() override {
        setup_.close();
        fs::remove_all(base_);
    }
    void type(const QString& text) {
        w_->currentEditor()->setPlainText(text);
        QTextCursor c = w_->currentEditor()->textCursor();
        c.setPosition(0);
        w_->currentEditor()->setTextCursor(c);
    }
    // F2 on a statement that ends quickly: its first value.
    std::string runQuick(const QString& text) {
        type(text);
        datawin::TFormViewS* before = w_->lastResult();
        w_->BOpenQueryClick();
        for (int i = 0; i < 1000 && w_->running(); ++i) QTest::qWait(10);
        if (w_->lastResult() == before || !w_->lastResult()) return "no result: " + prompts_->messages.join("|").toStdString();
        return w_->lastResult()->Query1().field(0).value().asText();
    }

    static inline std::string pgPort, schema;
    fs::path base_;
    std::string dir_, data_;
    std::shared_ptr<RecordingPrompts> prompts_;
    test::ScriptWindowSetup setup_;
    shell::TForm1* form_ = nullptr;
    panels::TPanels* panels_ = nullptr;
    TFormScript* w_ = nullptr;
};

// Each would read for a minute: the local files in a join too big to finish, and a local file
// joined with a server table that takes a minute, through a borrowed and an own connection.
TEST_F(HeteroWindow, CancelStopsAHeterogeneousQueryAndEveryConnectionRunsOn) {
    engine::Database borrowed;   // an open database of the session: the local SQL borrows it
    borrowed.setDatabaseName("PGP");
    borrowed.open();
    const QString nums = QString::fromStdString("\"" + data_ + "/NUMS.DBF\"");
    const QString s = QString::fromStdString(schema);
    struct Case {
        const char* name;
        QString slow, quick;
        std::string value;
    };
    const Case cases[] = {
        {"local files", "select count(*) from " + nums + " a, " + nums + " b, " + nums + " c",
         "select count(*) from " + nums, "2000"},
        {"borrowed server connection", "select count(*) from " + nums + " n, \":PGP:" + s + ".slow\" s",
         "select count(*) from " + nums + " n join \":PGP:" + s + ".quick\" q on q.id = n.N", "3"},
        {"own server connection", "select count(*) from " + nums + " n, \":PGO:" + s + ".slow\" s",
         "select count(*) from " + nums + " n join \":PGO:" + s + ".quick\" q on q.id = n.N", "3"},
    };
    w_->CBHetero->setChecked(true);
    w_->CBThread->setChecked(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each source read once before, so that the cancel meets a connection that has worked.
        ASSERT_EQ(runQuick(c.quick), c.value);
        type(c.slow);
        w_->BOpenQueryClick();
        ASSERT_TRUE(w_->running());
        QTest::qWait(400);
        ASSERT_TRUE(w_->running()) << "the slow statement ended by itself";
        QElapsedTimer t;
        t.start();
        QTest::mouseClick(w_->BCancel, Qt::LeftButton);
        while (w_->running() && t.elapsed() < 10000) QTest::qWait(10);
        ASSERT_FALSE(w_->running()) << "the statement ran on after the cancel";
        EXPECT_LT(t.elapsed(), 1000);
        EXPECT_EQ(w_->StatusBar1[0]->text(), QStringLiteral("Statement cancelled"))
            << prompts_->messages.join("|").toStdString() << prompts_->errorDetails.join("|").toStdString();
        EXPECT_EQ(runQuick(c.quick), c.value);
    }
    // The window's own database, and the borrowed connection outside the local SQL.
    w_->CBHetero->setChecked(false);
    EXPECT_EQ(runQuick(QStringLiteral("select 7")), "7");
    engine::Query q;
    q.setDatabase(&borrowed);
    q.setSql("select count(*) from " + schema + ".quick");
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 3);
    w_->CBThread->setChecked(false);
}

// F2 with "Exec Query As Exe" starts the query runner with the window's database and the login
// of the window's panel (also while the other panel is active), the password in the
// environment only, and the statement as it stands in the editor.
TEST_F(HeteroWindow, ExecQueryAsExeHandsTheWindowsLoginAndStatementToTheRunner) {
    const std::string out = (base_ / "qrun-args").string();
    qputenv("QRUN_ECHO_OUT", QByteArray::fromStdString(out));
    w_->queryRunnerProgram = QRUN_ECHO_PROGRAM;
    form_->setActivePanel(shell::Side::Right);
    w_->CBQueryAsExe->setChecked(true);
    const QString statement = QStringLiteral("select  PARTNO as \"No  1\",\n  'it''s; here'\n\tfrom PARTS");
    type(QStringLiteral("select 1;\n") + statement + QStringLiteral(";\nselect 2"));
    QTextCursor c = w_->currentEditor()->textCursor();
    c.setPosition(12);
    w_->currentEditor()->setTextCursor(c);
    QTest::keyClick(w_->currentEditor(), Qt::Key_F2);
    for (int i = 0; i < 500 && !fs::exists(out); ++i) QTest::qWait(10);
    ASSERT_TRUE(fs::exists(out)) << "the runner was not started: " << prompts_->messages.join("|").toStdString();
    std::ifstream in(out, std::ios::binary);
    std::vector<std::string> values;
    for (std::string v; std::getline(in, v, '\0');) values.push_back(v);
    const std::vector<std::string> want = {"LITE", "ALICE", "", statement.toStdString(), "se cret"};
    EXPECT_EQ(values, want);   // alias, user, no password argument, the statement; the variable
    EXPECT_EQ(w_->lastResult(), nullptr);   // no result window of its own
    qunsetenv("QRUN_ECHO_OUT");
}

}  // namespace
