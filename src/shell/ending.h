// The program's end when it is told to end (SIGTERM, SIGINT, SIGHUP): no window asks anything,
// text the user typed and did not save is written to a recovery folder, and work running on a
// worker is cancelled and waited for up to a bound. The next start says once where that text is.
//   shell::beginUnattendedEnd();                        // the main window, on the signal
//   QString folder = shell::recoverUnsavedTexts();      // every window's unsaved text
//   if (shell::endingUnattended()) { e->accept(); ... } // a window's close: no questions
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

namespace vlm::shell {

// How long, from the signal, the windows wait for their work to stop.
inline constexpr int kEndingBoundMs = 1500;

// True from the signal until the main window that handled it is gone.
bool endingUnattended();
// Starts the unattended end: the bound runs from now. A second call changes nothing.
void beginUnattendedEnd();
void finishUnattendedEnd();
// When the bound runs out (forever while no end is under way).
QDeadlineTimer endingDeadline();

// A window that may hold text the user typed and did not save (a script tab, a procedure's
// source, the text window): the shell asks it for that text when the program ends unattended.
class UnsavedTextHolder {
public:
    struct Text {
        QString name;       // the tab's caption or file name, e.g. "SQL_1.SQL", "/home/u/a.sql"
        QByteArray bytes;   // as the window would save them
    };
    virtual std::vector<Text> unsavedTexts() const = 0;

protected:
    ~UnsavedTextHolder() = default;
};

// Writes texts into one folder (made on the first write), one file each, named after the text's
// name: its last path part, with the characters a file name cannot hold on some system made
// "_"; a name met before gets " (2)", " (3)" ahead of its extension. Blank text is not written.
class RecoveryWriter {
public:
    explicit RecoveryWriter(QString folder) : folder_(std::move(folder)) {}
    // The written file's path; empty when nothing was written (blank text, or an error, kept
    // in errors()).
    QString write(const QString& name, const QByteArray& bytes);
    const QString& folder() const { return folder_; }
    const QStringList& files() const { return files_; }
    const QStringList& errors() const { return errors_; }

private:
    QString uniqueName(const QString& name);

    QString folder_;
    QSet<QString> used_;   // the names given, lower-cased: unique on case-blind file systems too
    QStringList files_, errors_;
};

// The folder of recovered texts: the program's data folder ($XDG_DATA_HOME/vlm32) + "recovered".
QString recoveryRoot();
// A folder under root named after the time ("20261211-183001"), "-2" and on when it exists.
QString newRecoveryFolder(const QString& root, const QDateTime& at);
// Writes the unsaved texts of every shown window into a new folder under recoveryRoot() and puts
// its path on standard error; returns the folder, empty when there was nothing to write.
QString recoverUnsavedTexts();
// The folders under root holding recovered files not yet reported; they count as reported from
// now on (each is named once).
QStringList takeUnreportedRecoveryFolders(const QString& root);
// The start's message naming those folders, in the current language; empty when there are none.
QString recoveredTextNotice(const QString& root = recoveryRoot());

}  // namespace vlm::shell
