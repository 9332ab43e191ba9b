// Client declaration of the meat-traceability reader: one operation that
// takes an XML document with the company code and password and answers text.
#include "declarations.h"

namespace alvor::webservices {

void registerWSIntegracaoSafeTrace() {
    soap::InterfaceInfo info = interfaceOf("WSIntegracaoSafeTrace", "LeitorCarnesWS", serviceNamespace(), "UTF-8",
                                           soap::BindingStyle::Document);
    const TypeRef text = scalar(ValueKind::WideString);
    soap::OperationInfo xml;
    xml.name = "xml";
    xml.parameters = {plainParameter("xml", text), plainParameter("codigoEmpresa", text),
                      plainParameter("senha", text)};
    xml.result = text;
    info.operations = {xml};
    soap::Registry::instance().registerInterface(std::move(info));
}

}  // namespace alvor::webservices
