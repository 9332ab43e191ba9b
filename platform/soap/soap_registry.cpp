#include "soap_registry.h"

#include <algorithm>

namespace alvor::soap {

QString InterfaceInfo::soapActionOf(const QString& operation) const {
    if (soapActionTemplate.isEmpty()) return {};
    QString action = soapActionTemplate;
    return action.replace("%operationName%", operation);
}

const PropertyInfo* ClassInfo::property(const QString& name) const {
    for (const PropertyInfo& p : properties)
        if (p.name == name) return &p;
    return nullptr;
}

Registry& Registry::instance() {
    static Registry registry;
    return registry;
}

bool Registry::hasUnit(const QString& unit) const {
    return std::any_of(log_.begin(), log_.end(), [&](const Registration& r) { return r.unit == unit; });
}

void Registry::registerInterface(InterfaceInfo info) {
    log_.push_back({Registration::Interface, info.unit, info.name});
    if (!info.soapActionTemplate.isEmpty()) log_.push_back({Registration::SoapAction, info.unit, info.name});
    if (info.style == BindingStyle::Document) log_.push_back({Registration::DocumentOption, info.unit, info.name});
    for (const OperationInfo& operation : info.operations)
        if (!operation.returnName.isEmpty())
            log_.push_back({Registration::OperationDetails, info.unit, info.name + "." + operation.name});
    interfaces_.push_back(std::move(info));
}

void Registry::registerArray(ArrayInfo info) {
    log_.push_back({Registration::Array, info.unit, info.name});
    arrays_.push_back(std::move(info));
}

void Registry::registerClass(ClassInfo info) {
    log_.push_back({Registration::Class, info.unit, info.className});
    for (const PropertyInfo& p : info.properties)
        if (!p.arrayItemName.isEmpty())
            log_.push_back({Registration::ItemName, info.unit, info.className + "." + p.name});
    classes_.push_back(std::move(info));
}

void Registry::registerEnumeration(EnumerationInfo info) {
    log_.push_back({Registration::Enumeration, info.unit, info.name});
    enumerations_.push_back(std::move(info));
}

QStringList Registry::unitsInOrder() const {
    QStringList units;
    for (const Registration& r : log_)
        if (!units.contains(r.unit)) units << r.unit;
    return units;
}

template <typename Info, typename Key>
static const Info* findBy(const std::vector<Info>& all, Key key, const QString& name) {
    for (const Info& info : all)
        if (info.*key == name) return &info;
    return nullptr;
}

const InterfaceInfo* Registry::interfaceNamed(const QString& name) const {
    return findBy(interfaces_, &InterfaceInfo::name, name);
}
const ClassInfo* Registry::classNamed(const QString& className) const {
    return findBy(classes_, &ClassInfo::className, className);
}
const ArrayInfo* Registry::arrayNamed(const QString& name) const { return findBy(arrays_, &ArrayInfo::name, name); }
const EnumerationInfo* Registry::enumerationNamed(const QString& name) const {
    return findBy(enumerations_, &EnumerationInfo::name, name);
}

std::vector<std::pair<const InterfaceInfo*, const OperationInfo*>> Registry::operationsNamed(
    const QString& name) const {
    std::vector<std::pair<const InterfaceInfo*, const OperationInfo*>> found;
    for (const InterfaceInfo& i : interfaces_)
        for (const OperationInfo& o : i.operations)
            if (o.name == name) found.emplace_back(&i, &o);
    return found;
}

QString styleName(BindingStyle style) {
    switch (style) {
    case BindingStyle::Document: return "document/literal";
    case BindingStyle::Rpc: return "rpc/encoded";
    case BindingStyle::HttpGet: return "HTTP GET";
    case BindingStyle::HttpPost: return "HTTP POST";
    }
    return {};
}

QString kindName(const TypeRef& type) {
    switch (type.kind) {
    case ValueKind::String: return "string";
    case ValueKind::WideString: return "wide string";
    case ValueKind::Integer: return "integer";
    case ValueKind::Decimal: return "decimal";
    case ValueKind::Boolean: return "boolean";
    case ValueKind::DateTime: return "date-time";
    case ValueKind::RawXml: return "raw XML";
    case ValueKind::Enumeration:
    case ValueKind::Object:
    case ValueKind::Array: return type.typeName;
    }
    return {};
}

}  // namespace alvor::soap
