// The standard error display.
#include "shell/errordisplay.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

#include "shell/ending.h"
#include "shell/qtext.h"

namespace vlm::shell {

void showError(const QString& message, QWidget* parent) { showError(errorReport(fromQ(message)), parent); }

void showError(const std::exception& error, QWidget* parent) { showError(errorReport(error), parent); }

void showError(const ErrorReport& report, QWidget* parent) {
    if (endingUnattended()) {
        // Nobody is there to press OK while the program ends unattended.
        std::fprintf(stderr, "Vlm32: %s\n", report.text.c_str());
        return;
    }
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Velmar 32"), toQ(report.text), QMessageBox::Ok,
                    parent ? parent : QApplication::activeWindow());
    box.setObjectName(QStringLiteral("ErrorDisplay"));
    if (!report.details.empty()) box.setDetailedText(toQ(report.details));
    box.exec();
}

}  // namespace vlm::shell
