// Client declarations of the postal-code lookup: look-ups by postal code and
// by address, each answering an array of `CepStruct`, and the operations of
// the remote data-provider interface that the service also offers (declared
// by name; their parameters belong to that interface, not to this service).
#include "declarations.h"

namespace alvor::webservices {

namespace {

QString urn() { return QStringLiteral("urn:ActionWebService"); }

ParameterInfo text(const char* name) { return plainParameter(name, scalar(ValueKind::WideString)); }

soap::OperationInfo lookUp(const char* name, std::vector<ParameterInfo> parameters) {
    soap::OperationInfo operation;
    operation.name = QLatin1String(name);
    operation.parameters = std::move(parameters);
    operation.result = arrayOf("CepStructArray");
    return operation;
}

}  // namespace

void registerWS_CEP() {
    soap::InterfaceInfo info = interfaceOf("WS_CEP", "WS_CEPPort", urn(), "utf-8", soap::BindingStyle::Rpc);
    info.soapActionTemplate = urn() + "#%operationName%";
    info.operations = {
        lookUp("ConsultaCep", {text("pHashAut"), text("cep"), text("pInfo")}),
        lookUp("ConsultaEndereco", {text("pHashAut"), text("endereco"), text("bairro"), text("nome_munic"), text("uf"),
                                    plainParameter("limit", scalar(ValueKind::Integer)), text("pInfo")}),
    };
    for (soap::OperationInfo& provider :
         plainOperations({"AS_ApplyUpdates", "AS_GetRecords", "AS_DataRequest", "AS_GetProviderNames", "AS_GetParams",
                          "AS_RowRequest", "AS_Execute"})) {
        provider.parametersDeclared = false;
        info.operations.push_back(std::move(provider));
    }

    soap::Registry& registry = soap::Registry::instance();
    registry.registerInterface(std::move(info));
    registry.registerArray({"WS_CEP", "CepStructArray", object("CepStruct"), urn()});
    // Every element of the postal-code type is required.
    const TypeRef wide = scalar(ValueKind::WideString);
    registry.registerClass({"WS_CEP",
                            "CepStruct",
                            "CepStruct",
                            urn(),
                            {},
                            {{"cod_munic", wide, false, {}},
                             {"cep", wide, false, {}},
                             {"endereco", wide, false, {}},
                             {"uf", wide, false, {}},
                             {"nome_munic", wide, false, {}},
                             {"bairro", wide, false, {}}},
                            false});
}

}  // namespace alvor::webservices
