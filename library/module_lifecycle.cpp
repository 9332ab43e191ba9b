// The module's global objects and the steps of its exported entries. The
// global windows are listed here, in the order start-up makes them.
#include "module_lifecycle.h"

#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <utility>
#include <vector>

#include "errors/U_Erro.h"
#include "module/U_Datamodule_Library.h"
#include "module/U_VariaveisGlobais.h"
#include "module/host_session.h"
#include "platform/data/format_settings.h"
#include "platform/forms/message_service.h"
#include "platform/forms/toolkit.h"
#include "reports/U_RAcertoPastaFechamentoViagem.h"
#include "search/C_PesquisaGlobal.h"
#include "search/C_PesquisaGlobal2.h"
#include "search/C_PesquisaGlobal5.h"
#include "search/C_PesquisaGlobal5Report.h"

using alvor::data::DateTime;
using alvor::forms::Application;

namespace {

// How one global window is made (storing it in its global reference) and
// freed (clearing the reference before the window is destroyed).
struct GlobalForm {
    const char* className;
    QWidget* (*make)();
    void (*release)();
};

template <typename Form, Form** Reference>
GlobalForm globalForm(const char* className) {
    return {className, []() -> QWidget* { return *Reference = new Form; },
            [] { delete std::exchange(*Reference, nullptr); }};
}

// The global windows in the order start-up makes them and LibExit frees them.
std::vector<GlobalForm> globalForms() {
    return {
        globalForm<TF_PesquisaGlobal, &F_PesquisaGlobal>("TF_PesquisaGlobal"),
        globalForm<TF_PesquisaGlobal2, &F_PesquisaGlobal2>("TF_PesquisaGlobal2"),
        globalForm<TF_PesquisaGlobal5, &F_PesquisaGlobal5>("TF_PesquisaGlobal5"),
        globalForm<TF_PesquisaGlobal5Report, &F_PesquisaGlobal5Report>("TF_PesquisaGlobal5Report"),
        globalForm<TF_Erro, &F_Erro>("TF_Erro"),
    };
}

// The application's exception handler once DBSync has run: the error
// window's translation (the default box only while the window is gone).
alvor::forms::ExceptionHandler moduleExceptionHandler() {
    return [](const std::exception& error) {
        if (F_Erro) F_Erro->Translate(nullptr, error);
        else Application::showDefaultMessage(error);
    };
}

struct MadeForm {
    GlobalForm form;
    QPointer<QWidget> window;
};

struct ModuleState {
    QPointer<Application> application;
    std::vector<MadeForm> forms;
    QPointer<QWidget> lastStatementDialog;
};

ModuleState& module() {
    static ModuleState state;
    return state;
}

void release(MadeForm& made) {
    if (made.window) made.form.release();  // unless someone else destroyed it already
    made.window = nullptr;
}

// Shows a window modally and returns when it is closed (or destroyed).
void showModally(QWidget* window) {
    if (auto* dialog = qobject_cast<QDialog*>(window)) {
        dialog->exec();
        return;
    }
    struct CloseWatcher : QObject {
        QEventLoop* loop;
        explicit CloseWatcher(QEventLoop* l) : loop(l) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Hide) loop->quit();
            return false;
        }
    };
    QEventLoop loop;
    CloseWatcher watcher(&loop);
    QPointer<QWidget> guard(window);
    window->installEventFilter(&watcher);
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    loop.exec();
    if (guard) guard->removeEventFilter(&watcher);
}

}  // namespace

Application* ModuleApplication() { return module().application; }

QWidget* LastStatementDialog() { return module().lastStatementDialog; }

void ModuleStartUp(const QString& hostFolder) {
    ModuleState& state = module();
    alvor::forms::toolkitInitialize();
    if (!state.application) state.application = new Application();
    state.forms.clear();
    for (const GlobalForm& form : globalForms()) {
        QWidget* window = form.make();
        state.application->adopt(window);
        window->hide();
        state.forms.push_back({form, window});
    }
    DataModule_Library = new TDataModule_Library(state.application, hostFolder);
    alvor::data::FormatSettings::process().shortDateFormat = "dd/mm/yyyy";
}

void ModuleDBSync(alvor::data::ConnectionHandle handle) {
    Application& application = *module().application;
    application.ensureWindow();
    application.setExceptionHandler(moduleExceptionHandler());
    AdoptHostConnection(handle);
}

void ModuleOpenStatement(bool modal) {
    ModuleState& state = module();
    QWidget* dialog = F_RAcertoPastaFechamentoViagem = new TF_RAcertoPastaFechamentoViagem;
    state.application->adopt(dialog);
    state.lastStatementDialog = dialog;
    QPointer<QWidget> guard(dialog);
    // A dialog that will never be shown is destroyed, also when the server
    // clock cannot be read.
    auto destroyDialog = [&guard] { delete guard.data(); };
    DateTime server, local;
    try {
        server = DataHoraServidor();
        local = DateTime::now();
    } catch (...) {
        destroyDialog();
        throw;
    }
    if (!modal) {
        dialog->show();
        return;
    }
    try {
        if (ClocksAgree(server, local)) showModally(dialog);
        else
            alvor::forms::MessageService::instance().showMessage(
                "Data/hora do servidor é muito diferente do computador local.", alvor::forms::MessageIcon::Warning,
                alvor::forms::MessageButton::Ok);
    } catch (...) {
        destroyDialog();
        throw;
    }
    destroyDialog();
}

void ModuleLibExit() {
    ModuleState& state = module();
    for (MadeForm& made : state.forms) release(made);
    state.forms.clear();
    if (TDataModule_Library* dataModule = DataModule_Library) {
        DataModule_Library = nullptr;
        delete dataModule;
    }
    alvor::forms::toolkitFinalize();
}

void ModuleUnload() {
    ModuleState& state = module();
    delete state.application.data();
    state.application = nullptr;
}
