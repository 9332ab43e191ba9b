#include "webservices.h"

#include "declarations.h"

namespace alvor::webservices {

void RegisterWebServices() {
    struct Unit {
        const char* name;
        void (*registerUnit)();
    };
    const Unit units[] = {
        {"WSIntegracaoRavex", registerWSIntegracaoRavex},
        {"WSIntegracaoSafeTrace", registerWSIntegracaoSafeTrace},
        {"WS_CEP", registerWS_CEP},
        {"WSCTe", registerWSCTe},
        {"WSMDFe", registerWSMDFe},
        {"WSNFe", registerWSNFe},
        {"WSCargas", registerWSCargas},
    };
    for (const Unit& unit : units)
        if (!soap::Registry::instance().hasUnit(unit.name)) unit.registerUnit();
}

}  // namespace alvor::webservices
