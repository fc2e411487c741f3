// The script window tests' start and end: the main window over a program folder (its VLM32.INI
// and word lists written by the test), F6 on the left panel, and every window closed after.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>
#include <memory>
#include <string>

#include "datawin/commands.h"
#include "datawin/formviews.h"
#include "panels/panelcontroller.h"
#include "panels/recordingprompts.h"
#include "panels/shellhooks.h"
#include "shell/commandids.h"
#include "shell/formmain.h"
#include "sqlexec/commands.h"
#include "sqlexec/formscript.h"

namespace vlm::test {

struct ScriptWindowSetup {
    shell::TForm1* form = nullptr;
    panels::TPanels* panels = nullptr;
    sqlexec::TFormScript* window = nullptr;

    // Settings and data of the program go under base; programDir holds its VLM32.INI.
    void open(const std::filesystem::path& base, const std::string& programDir,
              const std::shared_ptr<RecordingPrompts>& prompts) {
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString((base / "xdg").string()));
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((base / "cfg").string()));
        static bool registered = false;
        if (!registered) {
            shell::TForm1::addCommandProvider(&datawin::registerCommands);
            shell::TForm1::addCommandProvider(&sqlexec::registerCommands);
            registered = true;
        }
        form = new shell::TForm1(QString::fromStdString(programDir), panels::makeShellHooks(prompts));
        form->show();
        panels = panels::panelsOf(*form);
        ASSERT_NE(panels, nullptr);
        form->commands().trigger(shell::cmd::BSelect);   // F6 on the left panel
        window = sqlexec::openScriptWindow(*panels);
        ASSERT_NE(window, nullptr);
        window->askExit = [] { return true; };
        QApplication::setActiveWindow(window);
    }
    void close() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<sqlexec::TFormScript*>(w) || qobject_cast<datawin::TFormViewS*>(w)) w->close();
        QApplication::processEvents();
        delete form;
        form = nullptr;
    }
};

}  // namespace vlm::test
