// Library start-up and unload. This file is linked after every other part of
// the module, so its initialiser runs after theirs (their registrations of
// global windows included), as start-up must.
#include <QApplication>
#include <QPointer>

#include "module/module_globals.h"
#include "platform/forms/application.h"

namespace {

// A host that is not a Qt program gets an application object of the
// module's; it lives as long as the process.
void ensureQtApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "alvor_fechamento_viagem";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

struct LibraryMain {
    LibraryMain() {
        ensureQtApplication();
        try {
            ModuleStartUp();
        } catch (...) {
            alvor::forms::Application::instance().handleException(std::current_exception());
        }
    }
    ~LibraryMain() {
        // At process exit the host's Qt application may already be gone; then
        // the windows go with the process instead.
        if (QCoreApplication::instance()) ModuleUnload();
    }
};

LibraryMain libraryMain;

}  // namespace
