// Client declarations of the postal-code lookup: look-ups by postal code and
// by address, each answering an array of `CepStruct`, and the operations of
// the remote data-provider interface that the service also offers (declared
// by name; their parameters belong to that interface, not to this service).
#include "declarations.h"

namespace alvor::webservices {

namespace {

QString urn() { return QStringLiteral("urn:ActionWebService"); }

ParameterInfo text(const char* name) { return {QLatin1String(name), scalar(ValueKind::WideString), {}, false, {}}; }

}  // namespace

void registerWS_CEP() {
    soap::InterfaceInfo info;
    info.unit = "WS_CEP";
    info.name = "WS_CEPPort";
    info.xmlNamespace = urn();
    info.encoding = "utf-8";
    info.soapActionTemplate = urn() + "#%operationName%";
    info.style = soap::BindingStyle::Rpc;
    const TypeRef addresses = arrayOf("CepStructArray");
    info.operations = {
        {"ConsultaCep", {text("pHashAut"), text("cep"), text("pInfo")}, true, addresses, {}, {}, false},
        {"ConsultaEndereco",
         {text("pHashAut"), text("endereco"), text("bairro"), text("nome_munic"), text("uf"),
          {"limit", scalar(ValueKind::Integer), {}, false, {}}, text("pInfo")},
         true,
         addresses,
         {},
         {},
         false},
    };
    for (soap::OperationInfo& provider : plainOperations({"AS_ApplyUpdates", "AS_GetRecords", "AS_DataRequest",
                                                          "AS_GetProviderNames", "AS_GetParams", "AS_RowRequest",
                                                          "AS_Execute"}))
        info.operations.push_back(std::move(provider));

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
