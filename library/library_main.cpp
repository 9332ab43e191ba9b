// What runs when the library is loaded and unloaded. Loading makes sure a Qt
// application exists, registers the web service declarations, then runs the
// module's start-up (module_lifecycle.cpp).
#include <QApplication>
#include <QPointer>

#include "library/module_lifecycle.h"
#include "platform/forms/application.h"
#include "webservices/webservices.h"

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
            alvor::webservices::RegisterWebServices();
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
