// Client declaration of the meat-traceability reader: one operation that
// takes an XML document with the company code and password and answers text.
#include "declarations.h"

namespace alvor::webservices {

void registerWSIntegracaoSafeTrace() {
    soap::InterfaceInfo info;
    info.unit = "WSIntegracaoSafeTrace";
    info.name = "LeitorCarnesWS";
    info.xmlNamespace = serviceNamespace();
    info.encoding = "UTF-8";
    info.style = soap::BindingStyle::Document;
    const TypeRef text = scalar(ValueKind::WideString);
    info.operations = {{"xml",
                        {{"xml", text, {}, false, {}}, {"codigoEmpresa", text, {}, false, {}}, {"senha", text, {}, false, {}}},
                        true,
                        text,
                        {},
                        {},
                        false}};
    soap::Registry::instance().registerInterface(std::move(info));
}

}  // namespace alvor::webservices
