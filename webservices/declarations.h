// Building blocks shared by the web service declaration units: the namespaces
// of the service frameworks, and the rules by which a freight-service
// operation registers its result and parameters.
//
// The declaration units run while the library loads, before any other
// initialisation can be relied on, so everything here is built on demand
// (functions and literals), never kept in namespace-scope objects.
#pragma once

#include <QString>
#include <QStringList>
#include <initializer_list>

#include "platform/soap/soap_registry.h"

namespace alvor::webservices {

using soap::ParameterInfo;
using soap::TypeRef;
using soap::ValueKind;

// The service framework's default namespace, its data-contract prefix (a
// type's namespace is the prefix plus the type's CLR namespace), and its
// namespaces for arrays of plain values and for streamed messages.
inline QString serviceNamespace() { return QStringLiteral("http://tempuri.org/"); }
inline QString dataContract(const char* clrNamespace) {
    return QStringLiteral("http://schemas.datacontract.org/2004/07/") + QLatin1String(clrNamespace);
}
inline QString serializationArrays() {
    return QStringLiteral("http://schemas.microsoft.com/2003/10/Serialization/Arrays");
}
inline QString messageNamespace() { return QStringLiteral("http://schemas.microsoft.com/Message"); }

inline TypeRef scalar(ValueKind kind) { return {kind, {}}; }
inline TypeRef object(const char* className) { return {ValueKind::Object, QLatin1String(className)}; }
inline TypeRef enumeration(const char* name) { return {ValueKind::Enumeration, QLatin1String(name)}; }
inline TypeRef arrayOf(const char* name) { return {ValueKind::Array, QLatin1String(name)}; }

// An interface with no operations yet; the SOAP action template stays empty
// (no action is sent) unless set.
soap::InterfaceInfo interfaceOf(const char* unit, const char* name, const QString& xmlNamespace, const char* encoding,
                                soap::BindingStyle style);

// A parameter with no namespace, nillable flag or item name of its own.
inline ParameterInfo plainParameter(const char* name, TypeRef type) {
    return {QLatin1String(name), type, {}, false, {}};
}

// A parameter of a freight-service operation, with the namespace and nillable
// flag its kind carries: a structured parameter is nillable in its type's
// data-contract namespace; an enumerated one carries its namespace and is not
// nillable; a string is nillable; an array of strings is nillable in the
// serialization-arrays namespace with the item name "string"; integers,
// decimals and booleans carry nothing extra.
ParameterInfo freightParameter(const char* name, TypeRef type, const QString& typeNamespace = {});

// The operations of a freight-service interface: each returns its envelope
// under "<operation>Result", optional and nillable, in the data-contract
// namespace of the services. `signatures` gives the parameters and result of
// the operations whose signature is declared here; the others come with the
// types generated from the service description: their parameters are marked
// as not declared.
struct Signature {
    const char* operation;
    std::initializer_list<ParameterInfo> parameters;
    TypeRef result;
};
std::vector<soap::OperationInfo> freightOperations(std::initializer_list<const char*> names,
                                                   std::initializer_list<Signature> signatures = {});

// A freight-service interface: document style, the framework's default
// namespace, "utf-8", SOAP action "<namespace><interface>/%operationName%".
soap::InterfaceInfo freightInterface(const char* unit, const char* name, std::vector<soap::OperationInfo> operations);

// Plain operations (no result name, no parameter attributes), each taking
// the given leading parameters.
std::vector<soap::OperationInfo> plainOperations(std::initializer_list<const char*> names,
                                                 const std::vector<ParameterInfo>& leading = {});

// The registration functions of the seven units, one per unit file.
void registerWSIntegracaoRavex();
void registerWSIntegracaoSafeTrace();
void registerWS_CEP();
void registerWSCTe();
void registerWSMDFe();
void registerWSNFe();
void registerWSCargas();

}  // namespace alvor::webservices
