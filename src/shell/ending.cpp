// The unattended end: its bound, the recovery folder and its writer.
#include "shell/ending.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QWidget>
#include <cstdio>

#include "shell/language.h"
#include "shell/qtext.h"

namespace vlm::shell {

namespace {
bool gEnding = false;
QDeadlineTimer gDeadline{QDeadlineTimer::Forever};
// Beside the files of a folder already named to the user.
const char* const kReportedMark = ".reported";
}  // namespace

bool endingUnattended() { return gEnding; }

void beginUnattendedEnd() {
    if (gEnding) return;
    gEnding = true;
    gDeadline = QDeadlineTimer(kEndingBoundMs);
}

void finishUnattendedEnd() {
    gEnding = false;
    gDeadline = QDeadlineTimer(QDeadlineTimer::Forever);
}

QDeadlineTimer endingDeadline() { return gDeadline; }

QString RecoveryWriter::uniqueName(const QString& name) {
    QString base = QFileInfo(name).fileName();
    for (QChar& c : base)
        if (c.unicode() < 32 || QStringLiteral("\\/:*?\"<>|").contains(c)) c = QLatin1Char('_');
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String("..")) base = QStringLiteral("Untitled");
    QString candidate = base;
    const int dot = base.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? base.left(dot) : base;
    const QString ext = dot > 0 ? base.mid(dot) : QString();
    for (int n = 2; used_.contains(candidate.toLower()); ++n) candidate = QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(ext);
    used_.insert(candidate.toLower());
    return candidate;
}

QString RecoveryWriter::write(const QString& name, const QByteArray& bytes) {
    if (bytes.trimmed().isEmpty()) return {};
    const QString path = QDir(folder_).filePath(uniqueName(name));
    if (!QDir().mkpath(folder_)) {
        errors_ << folder_ + QStringLiteral(": cannot create the folder");
        return {};
    }
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        errors_ << path + QStringLiteral(": ") + f.errorString();
        return {};
    }
    files_ << path;
    return path;
}

QString recoveryRoot() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/vlm32/recovered");
}

QString newRecoveryFolder(const QString& root, const QDateTime& at) {
    const QString stamp = at.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString folder = QDir(root).filePath(stamp);
    for (int n = 2; QFileInfo::exists(folder); ++n) folder = QDir(root).filePath(stamp + QStringLiteral("-%1").arg(n));
    return folder;
}

QString recoverUnsavedTexts() {
    RecoveryWriter writer(newRecoveryFolder(recoveryRoot(), QDateTime::currentDateTime()));
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // A hidden window was closed by the user, who let its text go (the shared text viewer
        // only hides).
        const auto* holder = dynamic_cast<const UnsavedTextHolder*>(w);
        if (!holder || !w->isVisible()) continue;
        for (const UnsavedTextHolder::Text& t : holder->unsavedTexts()) writer.write(t.name, t.bytes);
    }
    for (const QString& e : writer.errors()) std::fprintf(stderr, "Vlm32: unsaved text not recovered: %s\n", qPrintable(e));
    if (writer.files().isEmpty()) return {};
    std::fprintf(stderr, "Vlm32: unsaved text written to %s\n", qPrintable(QDir::toNativeSeparators(writer.folder())));
    std::fflush(stderr);
    return writer.folder();
}

QStringList takeUnreportedRecoveryFolders(const QString& root) {
    QStringList found;
    const QDir dir(root);
    for (const QFileInfo& sub : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QDir folder(sub.absoluteFilePath());
        if (folder.exists(QString::fromLatin1(kReportedMark)) || folder.entryList(QDir::Files).isEmpty()) continue;
        QFile mark(folder.filePath(QString::fromLatin1(kReportedMark)));
        (void)mark.open(QIODevice::WriteOnly);   // not marked: named again next time, nothing worse
        found << QDir::toNativeSeparators(sub.absoluteFilePath());
    }
    return found;
}

QString recoveredTextNotice(const QString& root) {
    const QStringList folders = takeUnreportedRecoveryFolders(root);
    if (folders.isEmpty()) return {};
    return toQ(pick("Текст, не сохраненный при прошлом завершении программы, записан в папку:\n",
                    "Text not saved when the program last ended was written to the folder:\n")) +
           folders.join(QLatin1Char('\n'));
}

}  // namespace vlm::shell
