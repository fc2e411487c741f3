// The script window from the main window, offscreen, over a SQLite alias: F6, F2 on the
// statement at the caret, transactions on the window's own database, the script run, a
// background statement and its cancel, saving and closing tabs, encodings and colouring.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <map>

#include "datawin/commands.h"
#include "datawin/formviews.h"
#include "engine/query.h"
#include "engine/session.h"
#include "panels/panelcontroller.h"
#include "panels/recordingprompts.h"
#include "panels/shellhooks.h"
#include "shell/commandids.h"
#include "shell/formmain.h"
#include "shell/progressdialog.h"
#include "sqlexec/commands.h"
#include "sqlexec/formscript.h"
#include "sqlexec/sqlhighlighter.h"
#include "sqlexec/scriptwindowsetup.h"
#include "shell/ending.h"
#include "shell/rtf.h"
#include "shell/textform.h"

using namespace vlm;
using namespace vlm::sqlexec;
namespace fs = std::filesystem;

namespace {

class ScriptWindow : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = fs::temp_directory_path() / ("vlm-sqlexec-win-" + std::to_string(::getpid()));
        fs::remove_all(base_);
        fs::create_directories(base_ / "bin");
        fs::create_directories(base_ / "data");
        dir_ = (base_ / "bin").string() + "/";
        std::ofstream(dir_ + "VLMSQLC.DIC") << "SELECT\nFROM\nINSERT\n";
        std::ofstream(dir_ + "VLMSQLF.DIC") << "COUNT\n";
        std::ofstream(dir_ + "VLMPLSQL.DIC") << "BEGIN\n";
        std::ofstream(base_ / "IDAPI32.CFG") << "[\\DATABASES\\LITE\\DB INFO]\nTYPE=SQLITE\nSERVER NAME="
                                             << (base_ / "lite.sqlite").string() << "\n";
        engine::Session::defaultSession().loadConfig((base_ / "IDAPI32.CFG").string());
        {   // the left panel's current table when the window opens
            engine::Query q;
            q.setDatabaseName("LITE");
            q.setSql("create table PARTS (PARTNO integer, DESCR varchar(20))");
            q.execSql();
        }
        std::ofstream(dir_ + "VLM32.INI") << "[DATABASE NAMES]\nLEFTDATABASE=LITE\nRIGHTDATABASE=" << (base_ / "data").string()
                                          << "\n[DATABASE LOGINS]\nLEFTUSERNAME=U\nLEFTUSERPASSWORD=P\nRIGHTUSERNAME=U\nRIGHTUSERPASSWORD=P"
                                          << "\n[SETUP]\nLANGUAGE=2\n";
        datawin::reportSink = [this](const QString& f, const QString& title) { reports_ << title + "|" + f; };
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
    // The text with the caret just before the first occurrence of at.
    void type(const QString& text, const QString& at) {
        QPlainTextEdit* e = w_->currentEditor();
        e->setPlainText(text);
        QTextCursor c = e->textCursor();
        c.setPosition(int(text.indexOf(at)));
        e->setTextCursor(c);
    }
    // A statement that would run for minutes, started by F2 on the worker.
    const QString kLongCount = QStringLiteral("select count(*) from (with recursive c(x) as (select 1 union all "
                                              "select x + 1 from c where x < 2000000000) select x from c)");
    void startLongCountOnWorker() {
        w_->CBThread->setChecked(true);
        type(kLongCount, QStringLiteral("count"));
        w_->BOpenQueryClick();
        ASSERT_TRUE(w_->running());
    }
    QString lastMessage() const { return prompts_->messages.isEmpty() ? QString() : prompts_->messages.last(); }
    // The program told to end (as by SIGTERM), with a watch that fails the test for any
    // question shown meanwhile and answers it.
    void endBySignal() {
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [] {
            if (QWidget* m = QApplication::activeModalWidget()) {
                ADD_FAILURE() << "asked: " << m->objectName().toStdString();
                m->close();
            }
        });
        watch.start(5);
        w_->askExit = [] {
            ADD_FAILURE() << "asked \"Exit from SQL Editor ?\"";
            return false;
        };
        w_->askSaveChanges = [] {
            ADD_FAILURE() << "asked \"Text changed. Save?\"";
            return 0;
        };
        QPointer<QWidget> window = w_;
        form_->endSession();
        for (int i = 0; i < 300 && window; ++i) QTest::qWait(10);
        EXPECT_FALSE(window) << "the script window stayed open";
        w_ = nullptr;
    }
    static std::map<std::string, std::string> filesIn(const fs::path& dir) {
        std::map<std::string, std::string> files;
        for (const auto& f : fs::directory_iterator(dir)) {
            std::ifstream in(f.path(), std::ios::binary);
            files[f.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
        }
        return files;
    }

    fs::path base_;
    std::string dir_;
    std::shared_ptr<RecordingPrompts> prompts_;
    test::ScriptWindowSetup setup_;
    shell::TForm1* form_ = nullptr;
    panels::TPanels* panels_ = nullptr;
    TFormScript* w_ = nullptr;
    QStringList reports_;
};

TEST_F(ScriptWindow, OnePerPanelAndF2RunsTheStatementAtTheCaret) {
    EXPECT_EQ(openScriptWindow(*panels_), w_);   // the panel's window again
    EXPECT_TRUE(w_->windowTitle().endsWith(QStringLiteral(": LITE")));
    const QString text = QStringLiteral("create table T (A integer, B text);\ninsert into T values (1, 'a;b');\n"
                                        "select A, B from T;\ndelete from T where A = 9");
    type(text, QStringLiteral("create"));
    QTest::keyClick(w_->currentEditor(), Qt::Key_F2);
    EXPECT_TRUE(lastMessage().endsWith(QStringLiteral("\r\nRowsAffected: 0 rows\r\n"))) << lastMessage().toStdString();
    type(text, QStringLiteral("'a;b');"));
    w_->BOpenQueryClick();
    EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("SQL Executed Succesfully! Time: 00:00:"))) << prompts_->messages.join("|").toStdString();
    EXPECT_TRUE(lastMessage().endsWith(QStringLiteral("\r\nInserted: 1 rows\r\n")));
    type(text, QStringLiteral("from T;"));
    w_->BOpenQueryClick();
    ASSERT_NE(w_->lastResult(), nullptr);
    EXPECT_EQ(w_->lastResult()->Query1().field(1).asString(), "a;b");
    EXPECT_TRUE(w_->lastResult()->statusText(0).startsWith(QStringLiteral("? ; ")));
    type(text, QStringLiteral("where A"));
    w_->BOpenQueryClick();
    EXPECT_TRUE(lastMessage().contains(QStringLiteral("\r\nDeleted: 0 rows"))) << lastMessage().toStdString();
    w_->currentEditor()->setPlainText(QStringLiteral("  \n "));
    w_->BOpenQueryClick();
    EXPECT_EQ(lastMessage(), QStringLiteral("No Query!"));
    // The caret behind the delimiter, on a trailing comment: no statement is sent.
    type(QStringLiteral("select A from T; -- note"), QStringLiteral("note"));
    prompts_->messages.clear();
    w_->BOpenQueryClick();
    EXPECT_EQ(prompts_->messages, QStringList{QStringLiteral("No Query!")});
}

// The field templates read the fields of the table the window was opened on from the window's
// own database, also when the other panel (a directory without that table) is active.
TEST_F(ScriptWindow, FieldTemplatesReadTheWindowsOwnTable) {
    form_->setActivePanel(panels::Side::Right);
    w_->templateClick(2);
    EXPECT_TRUE(prompts_->messages.isEmpty()) << prompts_->messages.join("|").toStdString();
    EXPECT_EQ(w_->currentEditor()->toPlainText().trimmed(),
              QStringLiteral("update PARTS set PARTNO= :PARTNO, DESCR= :DESCR where"));
}

TEST_F(ScriptWindow, TransactionsActOnTheWindowsOwnDatabase) {
    type(QStringLiteral("create table T (A integer)"), QStringLiteral("T"));
    w_->BOpenQueryClick();
    type(QStringLiteral("COMMIT"), QStringLiteral("T"));
    w_->BOpenQueryClick();
    EXPECT_EQ(lastMessage(), QStringLiteral("Not transaction!"));
    w_->CB1Transaction->setChecked(true);
    EXPECT_TRUE(w_->BStartTransaction->isEnabled());
    type(QStringLiteral("insert into T values (1);\nrollback;"), QStringLiteral("1"));
    w_->BOpenQueryClick();
    EXPECT_TRUE(lastMessage().endsWith(QStringLiteral("Not Forget COMMIT Or ROLLBACK!"))) << lastMessage().toStdString();
    EXPECT_TRUE(w_->database().inTransaction());
    EXPECT_TRUE(w_->BCommit->isEnabled());
    EXPECT_FALSE(w_->CB1Transaction->isEnabled());
    // The other panel is active now: ROLLBACK still goes to the window's database.
    panels_->listView(shell::Side::Right)->setFocus();
    type(QStringLiteral("insert into T values (1);\nrollback;"), QStringLiteral("rollback"));
    w_->BOpenQueryClick();
    EXPECT_FALSE(w_->database().inTransaction());
    engine::Query q;
    q.setDatabase(&w_->database());
    q.setSql("select count(*) from T");
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 0);
}

TEST_F(ScriptWindow, ScriptRunWritesTheLogAndShowsIt) {
    type(QStringLiteral("create table S (A integer);\ninsert into S values (1);\nselect * from nowhere;\n"), QString());
    w_->BMultiQueryClick();
    ASSERT_EQ(reports_.size(), 1);
    EXPECT_EQ(reports_[0], QStringLiteral("View Batch SQL|") + QString::fromStdString(dir_) + QStringLiteral("DATASET0.TXT"));
    std::ifstream in(dir_ + "DATASET0.TXT");
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("Executed successed!: Inserted: 1 rows"), std::string::npos) << log;
    EXPECT_NE(log.find("SQL script ended with errors."), std::string::npos) << log;
    type(QStringLiteral("select A from S"), QStringLiteral("A"));
    w_->BTextFileClick();
    EXPECT_EQ(reports_.last().section('|', 0, 0), QStringLiteral("View SQL Script as Text"));
    type(QStringLiteral("update S set A = 2"), QStringLiteral("A"));
    w_->BTextFileClick();
    EXPECT_EQ(lastMessage(), QStringLiteral("Can not show result of non SELECT statement!"));
}

// A statement that would run for minutes, on a worker: the window stays usable, F2 is off,
// Cancel brings it back within a second and the connection works afterwards.
TEST_F(ScriptWindow, BackgroundStatementCancelledWithinASecond) {
    ASSERT_NO_FATAL_FAILURE(startLongCountOnWorker());
    EXPECT_FALSE(w_->BOpenQuery->isEnabled());
    EXPECT_TRUE(w_->BCancel->isEnabled());
    QTest::qWait(200);
    w_->currentEditor()->appendPlainText(QStringLiteral("-- typed while it runs"));   // responsive
    QElapsedTimer t;
    t.start();
    QTest::keyClick(w_->currentEditor(), Qt::Key_Escape);
    while (w_->running() && t.elapsed() < 5000) QTest::qWait(10);
    EXPECT_FALSE(w_->running());
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_EQ(w_->StatusBar1[0]->text(), QStringLiteral("Statement cancelled"));
    EXPECT_EQ(w_->lastResult(), nullptr);
    type(QStringLiteral("select 7"), QStringLiteral("7"));
    w_->BOpenQueryClick();
    for (int i = 0; i < 100 && w_->running(); ++i) QTest::qWait(10);
    ASSERT_NE(w_->lastResult(), nullptr);
    EXPECT_EQ(w_->lastResult()->Query1().field(0).asInteger(), 7);
    w_->CBThread->setChecked(false);
}

// A statement that would run for minutes under the script run, "to text" and "to spreadsheet":
// the progress dialog's Cancel stops it within a second, nothing after it runs or opens, and the
// next run works.
TEST_F(ScriptWindow, LongRunsCancelledInTheMiddleOfAStatement) {
    const QString slow = QStringLiteral(
        "select count(*) from (with recursive c(x) as (select 1 union all select x + 1 from c "
        "where x < 2000000000) select x from c)");
    int workbooks = 0;
    w_->openWorkbook = [&](const QString&) { return ++workbooks > 0; };
    auto cancelled = [&](const char* what, const std::function<void()>& run) -> int {
        SCOPED_TRACE(what);
        QElapsedTimer t;
        QTimer::singleShot(400, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<shell::TProgressDialog*>(w); d && d->isVisible()) {
                    EXPECT_TRUE(w_->running());
                    t.start();
                    d->cancelButton()->click();
                }
        });
        const int reports = int(reports_.size());
        run();
        EXPECT_TRUE(t.isValid()) << "no progress dialog while it ran";
        if (t.isValid()) EXPECT_LT(t.elapsed(), 1000);
        EXPECT_FALSE(w_->running());
        return int(reports_.size()) - reports;
    };

    type(QStringLiteral("create table R (A integer);\n") + slow + QStringLiteral(";\ninsert into R values (1);\n"),
         QString());
    EXPECT_EQ(cancelled("script", [&] { w_->BMultiQueryClick(); }), 1);   // the log is shown
    std::ifstream in(dir_ + "DATASET0.TXT");
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("Cancelled by the user."), std::string::npos) << log;
    EXPECT_EQ(log.find("insert into R"), std::string::npos) << log;

    type(slow, QStringLiteral("count"));
    EXPECT_EQ(cancelled("to text", [&] { w_->BTextFileClick(); }), 0);
    EXPECT_EQ(w_->StatusBar1[0]->text(), QStringLiteral("Statement cancelled"));
    EXPECT_EQ(cancelled("to spreadsheet", [&] { w_->BExcelClick(); }), 0);
    EXPECT_EQ(workbooks, 0);
    EXPECT_TRUE(prompts_->messages.isEmpty()) << prompts_->messages.join('\n').toStdString();

    type(QStringLiteral("insert into R values (2);\nselect count(*) from R;\n"), QString());
    w_->BMultiQueryClick();
    std::ifstream again(dir_ + "DATASET0.TXT");
    const std::string log2((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
    EXPECT_NE(log2.find("Selected 1 rows"), std::string::npos) << log2;
    EXPECT_EQ(log2.find("Cancelled by the user."), std::string::npos) << log2;
    type(QStringLiteral("select count(*) from R"), QStringLiteral("count"));
    w_->BExcelClick();
    EXPECT_EQ(workbooks, 1);
}

TEST_F(ScriptWindow, TabsKeepTheirTextUnlessSaved) {
    QPlainTextEdit* e = w_->currentEditor();
    e->insertPlainText(QStringLiteral("select 1"));
    ASSERT_TRUE(e->document()->isModified());
    // Yes, then the save dialog cancelled: the tab stays with its text.
    w_->askSaveChanges = [] { return 2; };
    w_->chooseSaveFile = [](const QString&) { return QString(); };
    EXPECT_FALSE(w_->closeTab());
    EXPECT_EQ(w_->PageControl1->count(), 1);
    // A file that cannot be written: error shown, name and modified mark kept.
    w_->chooseSaveFile = [this](const QString&) { return QString::fromStdString((base_ / "no-dir" / "x.sql").string()); };
    EXPECT_FALSE(w_->save());
    EXPECT_TRUE(e->document()->isModified());
    EXPECT_EQ(w_->PageControl1->tabText(0), QStringLiteral("SQL_1.SQL"));
    EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("Cannot save file "))) << lastMessage().toStdString();
    // A new tab saves through the dialog, under the chosen name.
    const QString file = QString::fromStdString((base_ / "a.b.sql").string());
    w_->chooseSaveFile = [file](const QString&) { return file; };
    EXPECT_TRUE(w_->save());
    EXPECT_FALSE(e->document()->isModified());
    EXPECT_EQ(w_->PageControl1->tabText(0), file);
    EXPECT_EQ(w_->StatusBar1[1]->text(), QString());
    EXPECT_TRUE(w_->closeTab());
    EXPECT_EQ(w_->PageControl1->count(), 0);

    // Not UTF-8: shown read-only with a message, never saved back.
    std::ofstream(base_ / "cp.sql", std::ios::binary) << "select '\xC0\xC1' from t";
    ASSERT_TRUE(w_->openFile(QString::fromStdString((base_ / "cp.sql").string())));
    EXPECT_TRUE(w_->currentEditor()->isReadOnly());
    EXPECT_TRUE(lastMessage().endsWith(QStringLiteral("not UTF-8 text (binary or another encoding); shown read-only.")));
    EXPECT_EQ(w_->currentEditor()->toPlainText(), QStringLiteral("select 'АБ' from t"));
}

TEST_F(ScriptWindow, KeywordsAreColouredBoldInTheirColour) {
    QPlainTextEdit* e = w_->currentEditor();
    e->setPlainText(QStringLiteral("select count(x), 'ab', 12 from t"));
    QApplication::processEvents();
    const QList<QTextLayout::FormatRange> f = e->document()->firstBlock().layout()->formats();
    auto formatAt = [&](int pos) -> QTextCharFormat {
        for (const auto& r : f)
            if (pos >= r.start && pos < r.start + r.length) return r.format;
        return {};
    };
    EXPECT_EQ(formatAt(0).foreground().color(), QColor(Qt::blue));
    EXPECT_EQ(formatAt(0).fontWeight(), QFont::Bold);
    EXPECT_EQ(formatAt(7).foreground().color(), QColor(0, 128, 0));     // COUNT: function
    EXPECT_EQ(formatAt(17).foreground().color(), QColor(0, 0, 128));    // 'ab': string
    EXPECT_EQ(formatAt(23).foreground().color(), QColor(Qt::red));      // 12: number
    EXPECT_EQ(formatAt(14).fontWeight(), QFont::Normal);                // x: none
}

TEST_F(ScriptWindow, ColoursFollowEditsAndScrolling) {
    QPlainTextEdit* e = w_->currentEditor();
    QString text;
    for (int i = 0; i < 5000; ++i) text += QStringLiteral("select x from t%1\n").arg(i);
    e->setPlainText(text);
    QApplication::processEvents();
    // Whether the block's first word is coloured.
    auto coloured = [&](int block) {
        const QList<QTextLayout::FormatRange> f = e->document()->findBlockByNumber(block).layout()->formats();
        return !f.isEmpty() && f.first().start == 0;
    };
    EXPECT_TRUE(coloured(0));
    EXPECT_FALSE(coloured(4000));   // off screen: not coloured yet
    e->verticalScrollBar()->setValue(3990);
    QApplication::processEvents();
    EXPECT_TRUE(coloured(4000));
    // Typing into a keyword makes it an unknown word: its colour goes; typing it back restores it.
    QTextCursor c(e->document()->findBlockByNumber(4000));
    c.movePosition(QTextCursor::EndOfWord);
    e->setTextCursor(c);
    QTest::keyClick(e, Qt::Key_Z);
    EXPECT_FALSE(coloured(4000)) << e->document()->findBlockByNumber(4000).text().toStdString();
    EXPECT_FALSE(e->document()->findBlockByNumber(4000).layout()->formats().isEmpty());   // FROM still is
    QTest::keyClick(e, Qt::Key_Backspace);
    EXPECT_TRUE(coloured(4000));
    // A block changed while off screen is coloured again from its new text when it comes back.
    QTextCursor far(e->document()->findBlockByNumber(10));
    far.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    far.insertText(QStringLiteral("nothing to colour from"));
    e->verticalScrollBar()->setValue(0);
    QApplication::processEvents();
    EXPECT_FALSE(coloured(10));
    EXPECT_TRUE(coloured(11));
}

TEST_F(ScriptWindow, SearchAndReplace) {
    for (const char* name : {"BPrint1", "BSearchAndReplace", "BFont", "BHelp", "BExit"})
        EXPECT_NE(w_->findChild<QToolButton*>(QString::fromLatin1(name)), nullptr) << name;
    QPlainTextEdit* e = w_->currentEditor();
    e->setPlainText(QStringLiteral("select A from T where a = 1 and A = 2"));
    w_->BSearchAndReplace->click();
    ASSERT_NE(w_->ReplaceDialog1, nullptr);
    EXPECT_TRUE(w_->ReplaceDialog1->isVisible());
    // Find selects the next match, ignoring case; Replace replaces the selected one and selects
    // the next; past the last match nothing is selected and the search starts from the top.
    w_->findNext(QStringLiteral("a"));
    EXPECT_EQ(e->textCursor().selectionStart(), 7);
    w_->replaceOne(QStringLiteral("a"), QStringLiteral("bb"));
    EXPECT_EQ(e->toPlainText(), QStringLiteral("select bb from T where a = 1 and A = 2"));
    EXPECT_EQ(e->textCursor().selectedText(), QStringLiteral("a"));
    w_->replaceOne(QStringLiteral("a"), QStringLiteral("bb"));
    w_->replaceOne(QStringLiteral("a"), QStringLiteral("bb"));
    w_->replaceOne(QStringLiteral("a"), QStringLiteral("bb"));
    EXPECT_EQ(e->toPlainText(), QStringLiteral("select bb from T where bb = 1 bbnd bb = 2"));
    EXPECT_FALSE(e->textCursor().hasSelection());
    EXPECT_EQ(e->textCursor().position(), 0);
    // Replace all: every match once, the replacement not searched again, one undo step.
    e->setPlainText(QStringLiteral("x X xx"));
    w_->replaceAll(QStringLiteral("x"), QStringLiteral("xy"));
    EXPECT_EQ(e->toPlainText(), QStringLiteral("xy xy xyxy"));
    e->undo();
    EXPECT_EQ(e->toPlainText(), QStringLiteral("x X xx"));
}

TEST_F(ScriptWindow, RichTextFileKeepsItsFormatting) {
    shell::RtfDocument doc;
    shell::RtfParagraph p;
    p.runs.push_back({"select ", {}});
    shell::RtfCharFormat red;
    red.bold = true;
    red.color = 0xFF0000;
    p.runs.push_back({"note", red});
    doc.paragraphs.push_back(p);
    const std::string file = (base_ / "notes.sql.rtf").string();
    std::ofstream(file, std::ios::binary) << shell::writeRtf(doc);
    ASSERT_TRUE(w_->openFile(QString::fromStdString(file)));
    QPlainTextEdit* e = w_->currentEditor();
    EXPECT_EQ(e->toPlainText(), QStringLiteral("select note"));
    QTextCursor c(e->document());
    c.movePosition(QTextCursor::End);
    c.insertText(QStringLiteral(" added"));
    EXPECT_TRUE(w_->save());
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const shell::RtfDocument back = shell::readRtf(bytes).doc;
    ASSERT_EQ(back.paragraphs.size(), 1u);
    EXPECT_EQ(back.plainText(), "select note added");
    // The bold red word is still bold and red; the keyword's colouring is not written.
    bool redNote = false, plainSelect = false;
    for (const shell::RtfRun& r : back.paragraphs[0].runs) {
        if (r.text.find("note") != std::string::npos) redNote = r.format.bold && r.format.color == 0xFF0000u;
        if (r.text.rfind("select", 0) == 0) plainSelect = !r.format.bold && !r.format.color;
    }
    EXPECT_TRUE(redNote);
    EXPECT_TRUE(plainSelect);
}

// Ended by a signal: no window asks; every modified tab is written to one new recovery folder,
// one file per tab named after it (a file tab by its last path part, a second tab of the same
// name numbered), with the text window's unsaved text beside them; tabs with nothing unsaved
// are not written. The next start names the folder once.
TEST_F(ScriptWindow, EndBySignalWritesUnsavedTextsToARecoveryFolder) {
    w_->currentEditor()->insertPlainText(QStringLiteral("select 1"));               // SQL_1.SQL
    const fs::path file = base_ / "sub dir" / "a.sql";
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "select 2";
    ASSERT_TRUE(w_->openFile(QString::fromStdString(file.string())));
    w_->currentEditor()->appendPlainText(QStringLiteral("-- edited"));
    ASSERT_TRUE(w_->openFile(QString::fromStdString(file.string())));               // as saved
    w_->newTab(QStringLiteral("SQL_1.SQL"))->insertPlainText(QStringLiteral("select 3"));
    QPlainTextEdit* blank = w_->newTab();
    blank->insertPlainText(QStringLiteral("x"));
    blank->clear();
    blank->document()->setModified(true);                                            // emptied
    shell::TTextForm* notes = form_->newRichTextEditor();
    notes->editor()->insertPlainText(QStringLiteral("a note"));

    endBySignal();
    EXPECT_FALSE(notes->isVisible());
    const fs::path root = base_ / "xdg" / "vlm32" / "recovered";
    ASSERT_TRUE(fs::is_directory(root));
    std::vector<fs::path> folders(fs::directory_iterator(root), fs::directory_iterator{});
    ASSERT_EQ(folders.size(), 1u);
    const auto files = filesIn(folders[0]);
    std::vector<std::string> names;
    for (const auto& [name, text] : files) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"SQL_1 (2).SQL", "SQL_1.SQL", "Untitled.rtf", "a.sql"}));
    if (files.size() == 4) {
        EXPECT_EQ(files.at("SQL_1.SQL"), "select 1");
        EXPECT_EQ(files.at("a.sql"), "select 2\n-- edited");
        EXPECT_EQ(files.at("SQL_1 (2).SQL"), "select 3");
        EXPECT_EQ(shell::readRtf(files.at("Untitled.rtf")).doc.plainText(), "a note");
    }

    const QString folder = QString::fromStdString(folders[0].string());
    const QString notice = shell::recoveredTextNotice(QString::fromStdString(root.string()));
    EXPECT_TRUE(notice.endsWith(QStringLiteral("folder:\n") + folder)) << notice.toStdString();
    EXPECT_EQ(shell::recoveredTextNotice(QString::fromStdString(root.string())), QString());
}

// Ended by a signal while a statement runs on the worker: it is cancelled and waited for, well
// within the bound, and the window closes.
TEST_F(ScriptWindow, EndBySignalCancelsTheStatementOnTheWorker) {
    ASSERT_NO_FATAL_FAILURE(startLongCountOnWorker());
    QTest::qWait(200);
    QElapsedTimer t;
    t.start();
    endBySignal();
    EXPECT_LT(t.elapsed(), shell::kEndingBoundMs);
}

// The same for a script under the progress dialog: the dialog is cancelled, its statement stops
// and the window closes.
TEST_F(ScriptWindow, EndBySignalCancelsTheScriptUnderTheProgressDialog) {
    type(kLongCount + QStringLiteral(";\n"), QString());
    QElapsedTimer t;
    QTimer::singleShot(300, [&] {
        t.start();
        form_->endSession();
    });
    QPointer<QWidget> window = w_;
    w_->BMultiQueryClick();
    ASSERT_TRUE(t.isValid());
    for (int i = 0; i < 300 && window; ++i) QTest::qWait(10);
    EXPECT_FALSE(window) << "the script window stayed open";
    EXPECT_LT(t.elapsed(), shell::kEndingBoundMs);
    w_ = nullptr;
}

}  // namespace
