// The module's global objects and the steps of its exported entries.
#include "module_globals.h"

#include <QEvent>
#include <QEventLoop>
#include <QDialog>
#include <QPointer>
#include <array>
#include <map>

#include "U_Datamodule_Library.h"
#include "U_VariaveisGlobais.h"
#include "platform/data/format_settings.h"
#include "platform/forms/message_service.h"
#include "platform/forms/toolkit.h"

using alvor::data::DateTime;
using alvor::forms::Application;

namespace {

struct GlobalFormRegistration {
    GlobalFormCreate create;
    GlobalFormRelease release;
};

std::map<QString, GlobalFormRegistration>& formRegistry() {
    static std::map<QString, GlobalFormRegistration> registry;
    return registry;
}

StatementDialogCreate& statementDialogCreate() {
    static StatementDialogCreate create;
    return create;
}

alvor::forms::ExceptionHandler& moduleExceptionHandler() {
    static alvor::forms::ExceptionHandler handler;
    return handler;
}

// The global windows in the order they are made and freed.
constexpr std::array<const char*, 5> kGlobalForms = {
    "TF_PesquisaGlobal", "TF_PesquisaGlobal2", "TF_PesquisaGlobal5", "TF_PesquisaGlobal5Report", "TF_Erro"};

struct GlobalFormInstance {
    QString className;
    QPointer<QWidget> window;
    GlobalFormRelease release;  // empty for a stand-in
};

struct ModuleState {
    QPointer<Application> application;
    std::vector<GlobalFormInstance> forms;
    QPointer<QWidget> lastStatementDialog;
};

ModuleState& module() {
    static ModuleState state;
    return state;
}

QString instanceNameOf(const QString& className) { return "F_" + className.mid(3); }

QWidget* makeStandIn(const QString& className) {
    auto* window = new QWidget(nullptr, Qt::Window);
    window->setObjectName(instanceNameOf(className));
    window->setProperty("standInFor", className);
    return window;
}

GlobalFormInstance makeGlobalForm(const QString& className) {
    const auto found = formRegistry().find(className);
    if (found == formRegistry().end()) return {className, makeStandIn(className), {}};
    return {className, found->second.create(), found->second.release};
}

void releaseGlobalForm(GlobalFormInstance& form) {
    if (!form.window) return;  // already destroyed by someone else
    if (form.release) {
        form.release();
    } else {
        QWidget* window = form.window;
        form.window = nullptr;
        delete window;
    }
}

QWidget* makeStatementDialog() {
    if (statementDialogCreate()) return statementDialogCreate()();
    auto* window = new QWidget(nullptr, Qt::Window);
    window->setObjectName("F_RAcertoPastaFechamentoViagem");
    window->setWindowTitle("Demonstrativo Fechamento Viagem");
    return window;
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

bool registerGlobalForm(const QString& className, GlobalFormCreate create, GlobalFormRelease release) {
    formRegistry()[className] = {std::move(create), std::move(release)};
    return true;
}

bool registerStatementDialog(StatementDialogCreate create) {
    statementDialogCreate() = std::move(create);
    return true;
}

bool registerModuleExceptionHandler(alvor::forms::ExceptionHandler handler) {
    moduleExceptionHandler() = std::move(handler);
    return true;
}

Application* ModuleApplication() { return module().application; }

QWidget* LastStatementDialog() { return module().lastStatementDialog; }

void ModuleStartUp(const QString& hostFolder) {
    ModuleState& state = module();
    alvor::forms::toolkitInitialize();
    if (!state.application) state.application = new Application();
    state.forms.clear();
    for (const char* className : kGlobalForms) {
        GlobalFormInstance form = makeGlobalForm(className);
        state.application->adopt(form.window);
        form.window->hide();
        state.forms.push_back(std::move(form));
    }
    DataModule_Library = new TDataModule_Library(state.application, hostFolder);
    alvor::data::FormatSettings::process().shortDateFormat = "dd/mm/yyyy";
}

int LanguageOf(const QStringList& params) {
    bool ok = false;
    const int language = alvor::data::paramValue(params, "LANGUAGE").trimmed().toInt(&ok);
    return ok ? language : 1;
}

void ModuleDBSync(alvor::data::ConnectionHandle handle) {
    Application& application = *module().application;
    application.ensureWindow();
    application.setExceptionHandler(moduleExceptionHandler() ? moduleExceptionHandler()
                                                             : &Application::showDefaultMessage);
    alvor::data::Database& database = DataModule_Library->Database1;
    database.closeDataSets();
    database.close();
    database.adoptHandle(handle);
    const QString lines = LeParametrosSessao();
    database.detachHandle();
    database.params() = lines.split("\r\n", Qt::SkipEmptyParts);
    database.adoptHandle(handle);
    // A number outside 1..3 leaves the language as it was (see LanguageDispatcher).
    DataModule_Library->siLangDispatcher_Main->setActiveLanguage(LanguageOf(database.params()));
}

bool ClocksAgree(DateTime server, DateTime local) {
    constexpr double kThreeHours = 0.125;
    return !(server.days - kThreeHours > local.days) && !(server.days + kThreeHours < local.days);
}

void ModuleOpenStatement(bool modal) {
    ModuleState& state = module();
    QWidget* dialog = makeStatementDialog();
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
        if (ClocksAgree(server, local))
            showModally(dialog);
        else
            alvor::forms::MessageService::instance().showMessage(
                "Data/hora do servidor é muito diferente do computador local.",
                alvor::forms::MessageIcon::Warning, alvor::forms::MessageButton::Ok);
    } catch (...) {
        destroyDialog();
        throw;
    }
    destroyDialog();
}

void ModuleLibExit() {
    ModuleState& state = module();
    for (GlobalFormInstance& form : state.forms) releaseGlobalForm(form);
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
