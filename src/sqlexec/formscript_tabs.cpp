// The script window's editor side: tabs, files, colouring, search and replace, templates,
// printing, the font, context help and the menus (see formscript.h).
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QShortcut>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolBar>

#include "engine/query.h"
#include "engine/table.h"
#include "panels/panelcontroller.h"
#include "panels/qtsettings.h"
#include "shell/codepage.h"
#include "shell/formmain.h"
#include "shell/helpviewer.h"
#include "shell/language.h"
#include "shell/qtext.h"
#include "shell/rtf.h"
#include "shell/rtfqt.h"
#include "shell/shelllogic.h"
#include "sqlexec/formscript.h"
#include "sqlexec/sqlhighlighter.h"

namespace vlm::sqlexec {

using shell::fromQ;
using shell::pick;
using shell::toQ;

namespace {
QString pickQ(const char* ru, const char* en) { return toQ(pick(ru, en)); }
const char* kFileProperty = "vlmFileName";   // the tab's file; empty for a new tab
const char* kReadOnlyProperty = "vlmNotUtf8";
}  // namespace

QPlainTextEdit* TFormScript::currentEditor() const {
    return qobject_cast<QPlainTextEdit*>(PageControl1->currentWidget());
}

TSqlHighlighter* TFormScript::highlighter(QPlainTextEdit* editor) const {
    return editor ? editor->findChild<TSqlHighlighter*>() : nullptr;
}

QPlainTextEdit* TFormScript::newTab(const QString& caption) {
    auto* e = new QPlainTextEdit(PageControl1);
    e->setObjectName(QStringLiteral("Memo1"));
    e->setLineWrapMode(QPlainTextEdit::NoWrap);
    e->setFont(panels::qFont(panels_.settings().sqlEditorFont));
    e->setContextMenuPolicy(Qt::CustomContextMenu);
    const panels::Settings& s = panels_.settings();
    if (s.isSqlColor) {
        new TSqlHighlighter(e, lists_.get(),
                            {panels::qColour(s.sqlColor), panels::qColour(s.sqlFuncColor),
                             panels::qColour(s.plsqlColor), panels::qColour(s.digitColor),
                             panels::qColour(s.strColor)});
    }
    connect(e, &QPlainTextEdit::cursorPositionChanged, this, [this] { updateCaret(); });
    connect(e, &QPlainTextEdit::modificationChanged, this, [this] { updateModified(); });
    connect(e, &QPlainTextEdit::customContextMenuRequested, this, [this, e](const QPoint& at) {
        QMenu menu(e);
        const char* items[] = {"Create", "Update", "Select * From", "Select", "Insert", "Delete", "Create Index",
                               "Alter Table", "Create View", "Start transaction", "Commit", "Rollback"};
        for (int tag = 1; tag <= 12; ++tag)
            menu.addAction(QString::fromLatin1(items[tag - 1]), this, [this, tag] { templateClick(tag); });
        menu.exec(e->mapToGlobal(at));
    });
    const QString name = caption.isEmpty() ? QStringLiteral("SQL_%1.SQL").arg(PageControl1->count() + 1) : caption;
    PageControl1->addTab(e, name);
    PageControl1->setCurrentWidget(e);
    e->setFocus();
    updateCaret();
    return e;
}

bool TFormScript::openFile(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        panels_.showError(toQ(pick("Не могу открыть файл ", "Cannot open file ")) + fileName + QStringLiteral(": ") +
                          f.errorString());
        return false;
    }
    const QByteArray bytes = f.readAll();
    const std::string raw(bytes.constData(), std::size_t(bytes.size()));
    QString text;
    bool notUtf8 = false;
    const bool rich = isRichTextFile(fromQ(fileName));
    if (rich) {
        // Loaded below into the editor's own document, with its formatting.
    } else if (raw.find('\0') == std::string::npos && shell::isValidUtf8(raw)) {
        text = QString::fromUtf8(bytes);
    } else {
        // Shown as Windows-1251 text, read-only: saving it back would change its bytes.
        notUtf8 = true;
        std::string shown = raw;
        for (char& c : shown)
            if (c == '\0') c = ' ';
        text = toQ(shell::codePageToUtf8(1251, shown));
    }
    QPlainTextEdit* e = newTab(fileName);
    e->setProperty(kFileProperty, fileName);
    {
        QSignalBlocker block(e);
        if (rich) {
            shell::toQTextDocument(shell::readRtf(raw).doc, *e->document());
            e->document()->clearUndoRedoStacks();
        } else {
            e->setPlainText(text);
        }
        e->document()->setModified(false);
    }
    if (notUtf8) {
        e->setReadOnly(true);
        e->setProperty(kReadOnlyProperty, true);
        panels_.showMessage(fileName +
                            pickQ(": файл не в кодировке UTF-8 (двоичный или другая кодировка); показан только для чтения.",
                                  ": the file is not UTF-8 text (binary or another encoding); shown read-only."));
    }
    if (TSqlHighlighter* h = highlighter(e)) h->colourVisible();
    updateModified();
    updateCaret();
    return true;
}

std::string TFormScript::fileBytes(QPlainTextEdit* e, const QString& fileName) {
    if (!isRichTextFile(fromQ(fileName))) return e->toPlainText().toStdString();
    // The document's own formatting (a rich text file's fonts, styles and colours); the
    // colouring of SQL words is the editor's display only and is not written.
    QTextDocument* doc = e->document();
    if (doc->defaultFont() != e->font()) doc->setDefaultFont(e->font());
    return shell::writeRtf(shell::fromQTextDocument(*doc));
}

std::vector<shell::UnsavedTextHolder::Text> TFormScript::unsavedTexts() const {
    std::vector<Text> texts;
    for (int i = 0; i < PageControl1->count(); ++i) {
        auto* e = qobject_cast<QPlainTextEdit*>(PageControl1->widget(i));
        if (!e || !e->document()->isModified()) continue;
        const QString name = PageControl1->tabText(i);
        texts.push_back({name, QByteArray::fromStdString(fileBytes(e, name))});
    }
    return texts;
}

bool TFormScript::writeFile(QPlainTextEdit* e, const QString& fileName) {
    if (e->property(kReadOnlyProperty).toBool()) {
        panels_.showMessage(pickQ("Файл не в кодировке UTF-8: не сохранен.", "The file is not UTF-8 text: not saved."));
        return false;
    }
    const std::string bytes = fileBytes(e, fileName);
    // Written beside the file and put in place at the end: a failure leaves the old file whole.
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()) ||
        !f.commit()) {
        panels_.showError(toQ(pick("Не могу сохранить файл ", "Cannot save file ")) + fileName + QStringLiteral(": ") +
                          f.errorString());
        return false;
    }
    e->document()->setModified(false);
    e->setProperty(kFileProperty, fileName);
    PageControl1->setTabText(PageControl1->indexOf(e), fileName);
    updateModified();
    return true;
}

bool TFormScript::saveAs() {
    QPlainTextEdit* e = currentEditor();
    if (!e) return false;
    const QString name = chooseSaveFile(e->property(kFileProperty).toString());
    if (name.isEmpty()) return false;
    if (name.trimmed().isEmpty()) {
        panels_.showMessage(pickQ("Не задано имя файла!", "File Name Nit Found!"));
        return false;
    }
    return writeFile(e, name);
}

bool TFormScript::save() {
    QPlainTextEdit* e = currentEditor();
    if (!e) return false;
    const QString name = e->property(kFileProperty).toString();
    // A new tab has no file yet: its name is asked for (with the overwrite question).
    return name.isEmpty() ? saveAs() : writeFile(e, name);
}

bool TFormScript::closeTab() {
    QPlainTextEdit* e = currentEditor();
    if (!e) return false;
    if (e->document()->isModified()) {
        const int answer = askSaveChanges();
        if (answer == 0) return false;
        if (answer == 2 && !saveAs()) return false;   // not saved: the tab and its text stay
    }
    PageControl1->removeTab(PageControl1->indexOf(e));
    e->deleteLater();
    if (PageControl1->count() > 0) PageControl1->setCurrentIndex(0);
    updateModified();
    return true;
}

void TFormScript::updateCaret() {
    QPlainTextEdit* e = currentEditor();
    if (!e) return;
    const QTextCursor c = e->textCursor();
    StatusBar1[0]->setText(QString::asprintf("Стр: %3d   Кол: %3d", c.blockNumber() + 1, c.positionInBlock() + 1));
}

void TFormScript::updateModified() {
    QPlainTextEdit* e = currentEditor();
    StatusBar1[1]->setText(e && e->document()->isModified() ? pickQ("Изменено", "Modified") : QString());
}

void TFormScript::templateClick(int tag) {
    QPlainTextEdit* e = currentEditor();
    if (!e) return;
    std::vector<std::string> fields;
    if (templateNeedsFields(tag)) {
        // The fields of the table the window was opened on, from the window's own database
        // (the other panel may be the active one by now).
        if (!ensureOpen()) return;
        try {
            engine::Table table;
            table.setDatabase(&db_);
            table.setTableName(currentTable_);
            for (const engine::FieldDef& f : table.fieldDefs()) fields.push_back(f.name);
        } catch (const std::exception& err) {
            panels_.showError(err);
            return;
        }
    }
    for (const std::string& line : templateLines(tag, currentTable_, fields)) e->appendPlainText(toQ(line));
}

void TFormScript::findNext(const QString& text) {
    QPlainTextEdit* e = currentEditor();
    if (!e || text.isEmpty()) return;
    if (!e->find(text)) {
        // No further match: nothing selected, the next search starts from the top.
        QTextCursor c = e->textCursor();
        c.movePosition(QTextCursor::Start);
        e->setTextCursor(c);
    }
}

void TFormScript::replaceOne(const QString& text, const QString& by) {
    QPlainTextEdit* e = currentEditor();
    if (!e || text.isEmpty() || e->isReadOnly()) return;
    // The match a Find selected is replaced; then (or when nothing matching was selected) the
    // next match is selected for the next press.
    QTextCursor c = e->textCursor();
    if (c.hasSelection() && c.selectedText().compare(text, Qt::CaseInsensitive) == 0) {
        c.insertText(by);
        e->setTextCursor(c);
    }
    findNext(text);
}

void TFormScript::replaceAll(const QString& text, const QString& by) {
    QPlainTextEdit* e = currentEditor();
    if (!e || text.isEmpty() || e->isReadOnly()) return;
    // Each match replaced in place (the text's own formatting kept) as one undo step; the
    // search goes on after the replacement, so a replacement that holds the find text is not
    // searched again.
    QTextDocument* doc = e->document();
    QTextCursor edit(doc);
    edit.beginEditBlock();
    for (QTextCursor m = doc->find(text, 0); !m.isNull(); m = doc->find(text, m.position())) m.insertText(by);
    edit.endEditBlock();
}

void TFormScript::repaintColours() {
    for (int i = 0; i < PageControl1->count(); ++i)
        if (auto* e = qobject_cast<QPlainTextEdit*>(PageControl1->widget(i)))
            if (TSqlHighlighter* h = highlighter(e)) h->colourVisible();
}

void TFormScript::contextHelp() {
    shell::TForm1& form = panels_.form();
    QPlainTextEdit* e = currentEditor();
    if (!e) return form.showHelpContents();
    const shell::ShellSettings& s = form.settings();
    std::string file;
    switch (panels::serverKindOfDriver(db_.driverName())) {
    case panels::ServerKind::ORACLE: file = s.oracleHelp; break;
    case panels::ServerKind::SQLBASE: file = s.sqlbaseHelp; break;
    case panels::ServerKind::INTERBASE: file = s.interbaseHelp; break;
    case panels::ServerKind::MSSQL: file = s.mssqlHelp; break;
    default: file = s.localSqlHelp; break;
    }
    const QString text = e->toPlainText();
    const QTextCursor c = e->textCursor();
    const std::u32string word = helpWord(text.toStdU32String(), std::size_t(text.left(c.position()).toStdU32String().size()),
                                         c.selectedText().toStdU32String());
    form.showReferenceHelp(shell::resolveHelpFile(file, fromQ(form.programDir())));
    if (shell::THelpForm* h = form.helpForm(); h && !word.empty())
        h->browser()->find(QString::fromStdU32String(word).toUpper());
}

void TFormScript::printTab() {
    QPlainTextEdit* e = currentEditor();
    if (!e) return;
    QPrinter printer;
    printer.setDocName(PageControl1->tabText(PageControl1->currentIndex()));
    QPrintDialog dlg(&printer, this);
    if (dlg.exec() == QDialog::Accepted) e->document()->print(&printer);
}

void TFormScript::chooseFont() {
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, panels::qFont(panels_.settings().sqlEditorFont), this);
    if (!ok) return;
    panels_.settings().sqlEditorFont = panels::fontSpecOf(f, panels_.settings().sqlEditorFont.colour);
    panels_.applySqlEditorFont();
    for (int i = 0; i < PageControl1->count(); ++i) PageControl1->widget(i)->setFont(f);
}

void TFormScript::searchAndReplace() {
    if (!ReplaceDialog1) {
        // Modeless, so the user edits and searches by turns; made once per window.
        ReplaceDialog1 = new QDialog(this);
        ReplaceDialog1->setObjectName(QStringLiteral("ReplaceDialog1"));
        ReplaceDialog1->setWindowTitle(pickQ("Поиск и замена", "Search And Replace"));
        auto* form = new QFormLayout(ReplaceDialog1);
        auto* what = new QLineEdit(ReplaceDialog1);
        auto* with = new QLineEdit(ReplaceDialog1);
        what->setObjectName(QStringLiteral("FindText"));
        with->setObjectName(QStringLiteral("ReplaceText"));
        form->addRow(pickQ("Найти:", "Find:"), what);
        form->addRow(pickQ("Заменить на:", "Replace with:"), with);
        auto* box = new QDialogButtonBox(ReplaceDialog1);
        QPushButton* find = box->addButton(pickQ("Найти", "Find"), QDialogButtonBox::ActionRole);
        QPushButton* one = box->addButton(pickQ("Заменить", "Replace"), QDialogButtonBox::ActionRole);
        QPushButton* all = box->addButton(pickQ("Заменить все", "Replace All"), QDialogButtonBox::ActionRole);
        box->addButton(QDialogButtonBox::Close);
        find->setDefault(true);
        connect(find, &QPushButton::clicked, this, [this, what] { findNext(what->text()); });
        connect(one, &QPushButton::clicked, this, [this, what, with] { replaceOne(what->text(), with->text()); });
        connect(all, &QPushButton::clicked, this, [this, what, with] { replaceAll(what->text(), with->text()); });
        connect(box, &QDialogButtonBox::rejected, ReplaceDialog1, &QDialog::hide);
        form->addRow(box);
    }
    // Beside the editor: half its width in from the window's left, level with its top.
    if (QWidget* e = currentEditor()) {
        const QPoint top = e->mapTo(this, QPoint(0, 0));
        ReplaceDialog1->move(geometry().left() + e->width() / 2, geometry().top() + top.y());
    }
    // The search starts again from the top.
    if (QPlainTextEdit* e = currentEditor()) {
        QTextCursor c = e->textCursor();
        c.movePosition(QTextCursor::Start);
        e->setTextCursor(c);
    }
    ReplaceDialog1->show();
    ReplaceDialog1->raise();
    ReplaceDialog1->activateWindow();
}

void TFormScript::buildMenus() {
    // The file tool bar's editing buttons beside its file buttons; each does what its menu item does.
    BPrint1 = tool(ToolBar3, "BPrint1", pickQ("Печать", "Print"), pickQ("Печать", "Print"), [this] { printTab(); });
    BSearchAndReplace = tool(ToolBar3, "BSearchAndReplace", pickQ("Поиск", "Search"),
                             pickQ("Поиск и замена", "Search And Replace"), [this] { searchAndReplace(); });
    BFont = tool(ToolBar3, "BFont", pickQ("Шрифт", "Font"), pickQ("Изменить шрифт редактора", "Change editor font"),
                 [this] { chooseFont(); });
    BHelp = tool(ToolBar3, "BHelp", QStringLiteral("?"), pickQ("Подсказка по коммандеру", "Help on commander"),
                 [this] { panels_.form().showHelpContents(); });
    BExit = tool(ToolBar3, "BExit", pickQ("Выход", "Exit"), pickQ("Выход", "Exit"), [this] { close(); });

    QMenu* file = menuBar()->addMenu(pickQ("Файл", "File"));
    file->addAction(pickQ("Новый", "New"), this, [this] { newTab(); });
    file->addAction(pickQ("Открыть", "Open"), this, [this] {
        const QString f = chooseOpenFile();
        if (!f.isEmpty()) openFile(f);
    });
    file->addAction(pickQ("Сохранить", "Save"), this, [this] { save(); });
    file->addAction(pickQ("Сохранить как...", "Save As ..."), this, [this] { saveAs(); });
    file->addAction(pickQ("Закрыть", "Close"), this, [this] { closeTab(); });
    QAction* print = file->addAction(pickQ("Печать", "Print"), this, [this] { printTab(); });
    print->setObjectName(QStringLiteral("Print1"));
    QAction* search = file->addAction(pickQ("Поиск и замена", "Search&&Replace"), this, [this] { searchAndReplace(); });
    search->setObjectName(QStringLiteral("Search1"));
    file->addSeparator();
    file->addAction(pickQ("Выход", "Exit"), this, &QWidget::close)->setObjectName(QStringLiteral("Exit1"));

    QMenu* sql = menuBar()->addMenu(QStringLiteral("SQL"));
    sql->addAction(pickQ("Выполнить запрос", "Execute F2"), this, [this] { BOpenQueryClick(); });
    sql->addAction(pickQ("Выполнить и сохранить как текст", "Execute And Result To Text"), this, [this] { BTextFileClick(); });
    sql->addAction(pickQ("Выполнить и сохранить в Excel", "Execute And Result To Escel"), this, [this] { BExcelClick(); });
    sql->addAction(pickQ("Выполнить скрипт", "Execute Script"), this, [this] { BMultiQueryClick(); });

    QMenu* options = menuBar()->addMenu(pickQ("Параметры", "Options"));
    NToolBar = options->addAction(pickQ("Панель инструментов", "ToolBar"));
    NToolBar->setCheckable(true);
    NToolBar->setChecked(true);
    connect(NToolBar, &QAction::toggled, ToolBar1, &QWidget::setVisible);
    options->addAction(pickQ("Цвет операторов SQL", "Repaint SQL Color"), this, [this] { repaintColours(); })
        ->setObjectName(QStringLiteral("RepaintSQLColor1"));
    options->addAction(pickQ("Шрифт", "Font"), this, [this] { chooseFont(); })->setObjectName(QStringLiteral("Font1"));

    QMenu* help = menuBar()->addMenu(pickQ("Помощь", "Help"));
    shell::TForm1& form = panels_.form();
    help->addAction(pickQ("Коммандер", "Commander"), &form, &shell::TForm1::showHelpContents)
        ->setObjectName(QStringLiteral("Commander1"));
    const shell::ShellSettings& s = form.settings();
    const std::pair<const char*, std::string> refs[] = {
        {"Oracle 7 SQL Reference", s.oracleHelp},     {"Local BDE SQL", s.localSqlHelp},
        {"InterBase SQL Reference", s.interbaseHelp}, {"Gupta SQLBase Reference", s.sqlbaseHelp},
        {"MSSQL Reference", s.mssqlHelp}};
    for (const auto& [caption, fileName] : refs) {
        const std::string f = fileName;
        help->addAction(QString::fromLatin1(caption), this, [this, f] {
            panels_.form().showReferenceHelp(shell::resolveHelpFile(f, fromQ(panels_.form().programDir())));
        });
    }

    auto key = [this](QKeySequence k, std::function<void()> f) {
        auto* sc = new QShortcut(k, this);
        sc->setContext(Qt::WindowShortcut);
        connect(sc, &QShortcut::activated, this, [f] { f(); });
    };
    key(Qt::Key_F2, [this] { BOpenQueryClick(); });
    key(Qt::Key_F1, [this] { contextHelp(); });
    key(Qt::Key_Escape, [this] { BCancelClick(); });
}

}  // namespace vlm::sqlexec
