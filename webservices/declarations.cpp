#include "declarations.h"

#include <algorithm>

namespace alvor::webservices {

ParameterInfo freightParameter(const char* name, TypeRef type, const QString& typeNamespace) {
    ParameterInfo p = plainParameter(name, type);
    switch (type.kind) {
    case ValueKind::Object:
        p.xmlNamespace = typeNamespace;
        p.nillable = true;
        break;
    case ValueKind::Enumeration: p.xmlNamespace = typeNamespace; break;
    case ValueKind::String:
    case ValueKind::WideString: p.nillable = true; break;
    case ValueKind::Array:
        p.xmlNamespace = serializationArrays();
        p.nillable = true;
        p.arrayItemName = QStringLiteral("string");
        break;
    default: break;
    }
    return p;
}

std::vector<soap::OperationInfo> freightOperations(std::initializer_list<const char*> names,
                                                   std::initializer_list<Signature> signatures) {
    std::vector<soap::OperationInfo> operations;
    for (const char* name : names) {
        soap::OperationInfo operation;
        operation.name = QLatin1String(name);
        operation.returnName = operation.name + "Result";
        operation.returnNamespace = dataContract("SGT.WebService");
        operation.resultNillable = true;
        operation.result = {ValueKind::Object, {}};
        const auto signature = std::find_if(signatures.begin(), signatures.end(),
                                            [&](const Signature& s) { return operation.name == s.operation; });
        if (signature != signatures.end()) {
            operation.parameters.assign(signature->parameters.begin(), signature->parameters.end());
            operation.result = signature->result;
        } else {
            operation.parametersDeclared = false;
        }
        operations.push_back(std::move(operation));
    }
    return operations;
}

soap::InterfaceInfo interfaceOf(const char* unit, const char* name, const QString& xmlNamespace, const char* encoding,
                                soap::BindingStyle style) {
    soap::InterfaceInfo info;
    info.unit = QLatin1String(unit);
    info.name = QLatin1String(name);
    info.xmlNamespace = xmlNamespace;
    info.encoding = QLatin1String(encoding);
    info.style = style;
    return info;
}

soap::InterfaceInfo freightInterface(const char* unit, const char* name, std::vector<soap::OperationInfo> operations) {
    soap::InterfaceInfo info = interfaceOf(unit, name, serviceNamespace(), "utf-8", soap::BindingStyle::Document);
    info.soapActionTemplate = serviceNamespace() + info.name + "/%operationName%";
    info.operations = std::move(operations);
    return info;
}

std::vector<soap::OperationInfo> plainOperations(std::initializer_list<const char*> names,
                                                 const std::vector<ParameterInfo>& leading) {
    std::vector<soap::OperationInfo> operations;
    for (const char* name : names) {
        soap::OperationInfo operation;
        operation.name = QLatin1String(name);
        operation.parameters = leading;
        operation.result = {ValueKind::Object, {}};
        operations.push_back(std::move(operation));
    }
    return operations;
}

}  // namespace alvor::webservices
