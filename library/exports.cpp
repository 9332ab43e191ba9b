// The library's three exported entries, with the argument positions the
// host uses: DBSync(first word, connection handle, third word),
// Ex_F_RAcertoPastaFechamentoViagem(first word, modal flag byte), LibExit().
// Everything else in the library is hidden.
//
// A C++ exception cannot cross into the host through a C entry. Where an
// error would reach the host (every step of DBSync, the server-clock query
// and the showing of the dialog), the entry catches it and hands it to the
// module's application object, which shows it through the installed
// exception handler or, before DBSync installed one, the default message
// box; the entry then returns. Its remaining steps do not run.
#include <QString>
#include <cstdint>
#include <exception>

#include "module_lifecycle.h"
#include "platform/forms/application.h"
#include "platform/forms/message_service.h"

#define ALVOR_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Runs one entry; errors are shown, never thrown to the host.
template <typename Body>
void runEntry(Body&& body) {
    try {
        alvor::forms::Application* application = ModuleApplication();
        if (!application)
            throw std::runtime_error(
                "O módulo não está carregado corretamente (a inicialização falhou ou LibExit já "
                "foi chamado): recarregue o módulo.");
        body();
    } catch (...) {
        alvor::forms::Application::instance().handleException(std::current_exception());
    }
}

bool g_released = false;

// The system loader may keep the library mapped after the host unloaded it
// (C++ unique symbols pin a library in memory), and loading the same file
// again then runs no start-up. An entry called after LibExit therefore starts
// the module again, as a fresh load would.
void startAgainIfReleased() {
    if (!g_released) return;
    ModuleStartUp();
    g_released = false;
}

}  // namespace

ALVOR_EXPORT void DBSync(void* /*first*/, std::uintptr_t handle, void* /*third*/) {
    runEntry([handle] {
        startAgainIfReleased();
        ModuleDBSync(static_cast<alvor::data::ConnectionHandle>(handle));
    });
}

ALVOR_EXPORT void Ex_F_RAcertoPastaFechamentoViagem(void* /*first*/, unsigned char modal) {
    runEntry([modal] {
        startAgainIfReleased();
        ModuleOpenStatement(modal != 0);
    });
}

ALVOR_EXPORT void LibExit() {
    runEntry([] {
        if (g_released) return;  // a second LibExit would finalise the toolkit twice
        g_released = true;
        ModuleLibExit();
    });
}
