// The registries of SOAP client declarations: service interfaces with their
// operations, and the remotable types (structured classes, arrays,
// enumerations) their messages are made of. Declarations register once, when
// the module library is loaded, and stay until the process ends. Nothing here
// sends a message; the envelope writer only shows what a call would send.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace alvor::soap {

// How an interface's operations travel.
enum class BindingStyle {
    Document,  // document/literal SOAP
    Rpc,       // remote-procedure SOAP, no style option registered
    HttpGet,   // plain HTTP GET, every parameter a string in the query
    HttpPost,  // plain HTTP POST, every parameter a string in the form body
};

// What a property, parameter or result holds. Scalars travel as text.
enum class ValueKind { String, WideString, Integer, Decimal, Boolean, DateTime, RawXml, Enumeration, Object, Array };

struct TypeRef {
    ValueKind kind = ValueKind::String;
    QString typeName;  // class, enumeration or array name for those kinds

    bool isObjectValued() const { return kind == ValueKind::Object || kind == ValueKind::Array; }
};

struct ParameterInfo {
    QString name;
    TypeRef type;
    QString xmlNamespace;  // empty: the operation's namespace
    bool nillable = false;
    QString arrayItemName;  // element name of an array's items, if registered
};

struct OperationInfo {
    QString name;
    std::vector<ParameterInfo> parameters;
    bool hasResult = true;
    TypeRef result;
    QString returnName;       // result element name, if registered ("<name>Result")
    QString returnNamespace;  // its namespace, if registered
    bool resultNillable = false;
    // False when only the operation's name is declared here: its parameters
    // come with the service description, so no request can be written for it.
    bool parametersDeclared = true;
};

struct InterfaceInfo {
    QString unit;  // declaring unit, e.g. "WSCTe"
    QString name;  // e.g. "ICTe"
    QString xmlNamespace;
    QString address;             // service address, for the plain HTTP bindings
    QString encoding;            // description encoding, e.g. "utf-8"
    QString soapActionTemplate;  // "%operationName%" stands for the operation; empty: none
    BindingStyle style = BindingStyle::Document;
    std::vector<OperationInfo> operations;

    // The SOAP action of one operation, or an empty text when none is sent.
    QString soapActionOf(const QString& operation) const;
};

struct PropertyInfo {
    QString name;
    TypeRef type;
    bool optional = false;  // written only when set (its stored test is true)
    QString arrayItemName;  // ArrayItemName attribute, if registered
};

struct ClassInfo {
    QString unit;
    QString className;  // e.g. "DadosBancarios2"
    QString xmlName;    // e.g. "DadosBancarios"
    QString xmlNamespace;
    QString baseClass;                     // derived element classes name the class they extend
    std::vector<PropertyInfo> properties;  // declaration order = element order
    // True when only the type's name is declared here: its members come from
    // the service description and are not part of this declaration.
    bool membersUndeclared = false;

    const PropertyInfo* property(const QString& name) const;
};

struct ArrayInfo {
    QString unit;
    QString name;  // e.g. "ArrayOfCTe"
    TypeRef itemType;
    QString xmlNamespace;
};

struct EnumerationInfo {
    QString unit;
    QString name;
    QString xmlNamespace;
    QStringList values;  // XML enumeration values, in order
};

// One entry of the registration log, in the order the registrations ran.
struct Registration {
    enum Kind { Interface, SoapAction, DocumentOption, OperationDetails, Array, Class, Enumeration, ItemName };
    Kind kind;
    QString unit;
    QString name;
};

class Registry {
public:
    static Registry& instance();

    // Registering a unit a second time (a library loaded again in the same
    // process) changes nothing: the first registrations stay.
    bool hasUnit(const QString& unit) const;

    void registerInterface(InterfaceInfo info);
    void registerArray(ArrayInfo info);
    void registerClass(ClassInfo info);
    void registerEnumeration(EnumerationInfo info);

    const std::vector<InterfaceInfo>& interfaces() const { return interfaces_; }
    const std::vector<ClassInfo>& classes() const { return classes_; }
    const std::vector<ArrayInfo>& arrays() const { return arrays_; }
    const std::vector<EnumerationInfo>& enumerations() const { return enumerations_; }
    const std::vector<Registration>& log() const { return log_; }
    QStringList unitsInOrder() const;

    const InterfaceInfo* interfaceNamed(const QString& name) const;
    const ClassInfo* classNamed(const QString& className) const;
    const ArrayInfo* arrayNamed(const QString& name) const;
    const EnumerationInfo* enumerationNamed(const QString& name) const;
    // Every interface that offers an operation of this name, with it.
    std::vector<std::pair<const InterfaceInfo*, const OperationInfo*>> operationsNamed(const QString& name) const;

private:
    std::vector<InterfaceInfo> interfaces_;
    std::vector<ClassInfo> classes_;
    std::vector<ArrayInfo> arrays_;
    std::vector<EnumerationInfo> enumerations_;
    std::vector<Registration> log_;
};

QString styleName(BindingStyle style);
QString kindName(const TypeRef& type);

}  // namespace alvor::soap
