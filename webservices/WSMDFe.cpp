// Client declarations of the freight-management service for cargo manifests (MDF-e).
//
// Its description also declares 94 structured classes, 17 arrays and 32 enumerations. Their
// members are not known to this module, so they are not declared here; only types whose members
// are known are. Types generated later from the description are added as more rows of the same
// kind, with no new code.
#include "declarations.h"

namespace alvor::webservices {

void registerWSMDFe() {
    soap::Registry::instance().registerInterface(freightInterface(
        "WSMDFe", "IMDFe",
        freightOperations({"BuscarMDFes", "BuscarMDFesPorCarga", "BuscarMDFesPorPeriodo", "BuscarMDFePorProtocolo",
                           "SolicitarEncerramentoMDFePorChaveCTe", "EnviarArquivoXMLMDFe",
                           "ConsultaStatusMDFePorChaveCTe", "SolicitarEmissaoMDFe", "BuscarMDFesPorMDFeManual",
                           "EnviarMDFeAquaviario", "AtualizarSituacaoMDFeAquaviario"})));
}

}  // namespace alvor::webservices
