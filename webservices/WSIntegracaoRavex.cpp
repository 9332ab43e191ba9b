// Client declarations of the trip-tracking service: its SOAP interface, and the HTTP GET and POST
// interfaces that offer the operations taking only simple values.
//
// Its description also declares 35 structured classes and 16 arrays (in them every numeric,
// boolean, date-time and raw-XML element is required; strings, objects and arrays are optional).
// Their members are not known to this module, so they are not declared here; only types whose
// members are known are. Types generated later from the description are added as more rows of the
// same kind, with no new code.
#include "declarations.h"

namespace alvor::webservices {

namespace {

// The service's address; the SOAP action of an operation is the address, a
// slash and the operation name. The host part is the site's own.
QString serviceAddress() { return QStringLiteral("http://localhost/sivirafull/Service.asmx"); }

// Every operation takes the caller's login and password first.
std::vector<ParameterInfo> credentials() {
    return {plainParameter("Login", scalar(ValueKind::String)), plainParameter("Senha", scalar(ValueKind::String))};
}

// GravarLog returns nothing, on every interface that offers it.
void markLogWithoutResult(soap::InterfaceInfo& info) {
    for (soap::OperationInfo& operation : info.operations)
        if (operation.name == "GravarLog") operation.hasResult = false;
}

soap::InterfaceInfo httpInterface(const char* name, soap::BindingStyle style) {
    soap::InterfaceInfo info = interfaceOf("WSIntegracaoRavex", name, serviceNamespace(), "utf-8", style);
    info.address = serviceAddress();
    info.operations =
        plainOperations({"sgrCancelaProgramacao", "sgrRetornaReservasCliente", "Autenticar", "GravarLog",
                         "RetornarViagemDevolucao", "CancelarViagem", "RetornarAnomalias", "RetornarNFsEntregues",
                         "RetornarStatusVeiculo", "ConsultarPlacaDisponivel", "CancelarViagemPlanejada"},
                        credentials());
    markLogWithoutResult(info);
    return info;
}

}  // namespace

void registerWSIntegracaoRavex() {
    soap::InterfaceInfo soapInterface = interfaceOf("WSIntegracaoRavex", "SiviraFullWebServiceSoap", serviceNamespace(),
                                                    "utf-8", soap::BindingStyle::Document);
    soapInterface.address = serviceAddress();
    soapInterface.soapActionTemplate = serviceAddress() + "/%operationName%";
    soapInterface.operations = plainOperations({"sgrImportarProgramacao",
                                                "sgrAdicionarProgramacao",
                                                "sgrCancelaProgramacao",
                                                "sgrEditarProgramacao",
                                                "sgrRetornaReservasCliente",
                                                "Autenticar",
                                                "ImportarViagem",
                                                "ImportarVendedor",
                                                "ImportarGerente",
                                                "ImportarSupervisor",
                                                "ImportarPromotor",
                                                "ImportarMotorista",
                                                "GravarLog",
                                                "ImportarCliente",
                                                "ImportarTransportadora",
                                                "ImportarProduto",
                                                "RetornarViagemDevolucao",
                                                "CancelarViagem",
                                                "ConsultaIndicadores",
                                                "ImportarRoteiroViagem",
                                                "RetornarAnomalias",
                                                "RetornarNFsEntregues",
                                                "RetornarStatusVeiculo",
                                                "ConsultarPlacaDisponivel",
                                                "ImportarViagemFaturada",
                                                "ImportarViagemPlanejada",
                                                "CancelarViagemPlanejada"},
                                               credentials());
    markLogWithoutResult(soapInterface);

    soap::Registry& registry = soap::Registry::instance();
    registry.registerInterface(std::move(soapInterface));
    registry.registerInterface(httpInterface("SiviraFullWebServiceHttpGet", soap::BindingStyle::HttpGet));
    registry.registerInterface(httpInterface("SiviraFullWebServiceHttpPost", soap::BindingStyle::HttpPost));
}

}  // namespace alvor::webservices
